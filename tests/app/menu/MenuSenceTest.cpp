// The menu inside the test process, for what the runner cannot reach: the web page popup over the
// menu and the back key, the way out to the mode list (no star after the tap, the stored item),
// pictures the loading screen did not load, and the hidden sound switch's tap action.
#include "tests/support/TestEngine.h"
#include "app/menu/MenuSence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/account/MySence.h"
#include "tests/app/display/InProcessScreen.h"
#include "app/display/GateSence.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/system/Observer.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"
#include "app/util/GameUtil.h"

namespace {

// The pictures the menu takes from the texture cache, as the loading screen leaves them there.
const char* const kCachedPictures[] = {
    "menubg.png",    "btn_sound_open.png", "btn_sound_close.png", "btn_exit.png",  "btn_start1.png",
    "title_1.png",   "title_2.png",        "title_3.png",         "title_4.png",   "title_5.png",
    "title_6.png",   "title_7.png",        "star_ani1.png",       "star_ani2.png", "star_ani3.png",
    "star_ani4.png", "yszc_showbtn1.png",  "yszc_showbtn2.png",
};

class MenuSenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameUtil::isNative = false;
        GameUtil::isSoundOpen = true;
        MenuSence::isPopupWebViewShow = false;
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            std::string line = event;
            for (const auto& f : fields) line += " " + f.second.asString();
            reports.push_back(line);
        });
    }
    void TearDown() override {
        stage::ServiceObserver::set(nullptr);
        GameUtil::isNative = false;
        GameUtil::isSoundOpen = true;
        MenuSence::isPopupWebViewShow = false;
    }
    MenuSence* openMenu(bool preload = true) {
        if (preload)
            for (const char* file : kCachedPictures) stage::TextureCache::instance().addImage(file);
        // A user who has consented: no consent dialog over the menu.
        GameSetting::set(GameSetting::isUserAgreeYszc, true);
        scene = MenuSence::createScene();
        return screens.open<MenuSence>(scene);
    }
    stage::Sprite* sprite(MenuSence* menu, const std::string& file) const {
        for (stage::Node* child : menu->getChildren())
            if (auto* s = dynamic_cast<stage::Sprite*>(child); s && s->getFileName() == file) return s;
        return nullptr;
    }
    std::vector<stage::ui::Layout*> popups() const {
        std::vector<stage::ui::Layout*> out;
        for (stage::Node* child : scene->getChildren())
            if (auto* p = dynamic_cast<stage::ui::Layout*>(child)) out.push_back(p);
        return out;
    }
    void backKey() {
        screens.director()->getEventDispatcher()->keyReleased(stage::KeyCode::BACK);
        screens.frames(1);
    }
    bool ended() const { return screens.director()->isEnded(); }

    inprocess::Screens screens{stage::Size(800, 480)};
    stage::Scene* scene = nullptr;
    std::vector<std::string> reports;
};

TEST_F(MenuSenceTest, PopupCoversTheMenuAndHoldsTheBackKeyUntilClosed) {
    GameUtil::isNative = true;
    MenuSence* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isShowPop());

    menu->showPopupWebView("file:///android_asset/www/yszc_native.html");
    EXPECT_TRUE(MenuSence::isPopupWebViewShow);
    EXPECT_TRUE(menu->isShowPop());
    auto open = popups();
    ASSERT_EQ(open.size(), 1u);
    // On the scene, not the menu layer, above everything of the menu.
    EXPECT_EQ(open[0]->getParent(), scene);
    EXPECT_EQ(scene->getSortedChildren().back(), open[0]);
    EXPECT_GT(open[0]->getLocalZOrder(), menu->getLocalZOrder());
    auto* view = inprocess::Screens::childOfKind<stage::ui::WebView>(open[0], "web_view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getURL(), "file:///android_asset/www/yszc_native.html");
    screens.frames(2);

    backKey();
    EXPECT_FALSE(ended());

    screens.tap(inprocess::Screens::childOfKind<stage::ui::Button>(open[0], "button"));
    screens.frames(1);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(MenuSence::isPopupWebViewShow);
    EXPECT_FALSE(menu->isShowPop());
    backKey();
    EXPECT_TRUE(ended());
}

TEST_F(MenuSenceTest, TwoPopupsStackAndClosingTheUpperClearsTheFlag) {
    GameUtil::isNative = true;
    MenuSence* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->showPopupWebView("file:///android_asset/www/yszc_native.html");
    menu->showPopupWebView("file:///android_asset/www/etyszc_native.html");
    auto open = popups();
    ASSERT_EQ(open.size(), 2u);
    auto sorted = scene->getSortedChildren();
    EXPECT_EQ(sorted.back(), open[1]);
    screens.frames(2);

    backKey();
    EXPECT_FALSE(ended());
    // The upper close button covers the lower one.
    screens.tap(inprocess::Screens::childOfKind<stage::ui::Button>(open[0], "button"));
    screens.frames(1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0], open[0]);
    EXPECT_FALSE(MenuSence::isPopupWebViewShow);
    screens.tap(inprocess::Screens::childOfKind<stage::ui::Button>(open[0], "button"));
    screens.frames(1);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(MenuSence::isPopupWebViewShow);
    backKey();
    EXPECT_TRUE(ended());
}

// Beside the web view the menu still takes taps; leaving the menu that way takes the popup with
// the scene, and the flag with it, so the next menu's back key works.
TEST_F(MenuSenceTest, LeavingTheMenuUnderThePopupClearsTheFlag) {
    GameUtil::isNative = true;
    MenuSence* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->showPopupWebView("file:///android_asset/www/yhxy_native.html");
    screens.frames(2);
    screens.tap(sprite(menu, "my_menu_btn.png"));
    screens.frames(50);
    stage::Scene* hub = screens.director()->getRunningScene();
    ASSERT_NE(hub, nullptr);
    ASSERT_FALSE(hub->getChildren().empty());
    ASSERT_NE(dynamic_cast<MySence*>(hub->getChildren().front()), nullptr);
    EXPECT_FALSE(MenuSence::isPopupWebViewShow);

    backKey();  // the hub's: back to the menu
    screens.frames(50);
    stage::Scene* again = screens.director()->getRunningScene();
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(again->getChildren().empty());
    ASSERT_NE(dynamic_cast<MenuSence*>(again->getChildren().front()), nullptr);
    backKey();
    EXPECT_TRUE(ended());
}

// Start stops the stars before the flip: none is made while the menu is still on its way out,
// and the mode list gets the stored item.
TEST_F(MenuSenceTest, StartStopsTheStarsAndHandsTheStoredItemToTheModeList) {
    GameSetting::set(GameSetting::savedItemNo, 3);
    GateSence::itemNo = 1;
    GateSence::changeBgMusic = false;
    MenuSence* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->retain();  // looked at until the flip is over
    auto stars = [&] {
        std::set<stage::Node*> out;
        for (stage::Node* child : menu->getChildren())
            if (auto* s = dynamic_cast<stage::Sprite*>(child); s && s->getFileName().rfind("star_ani", 0) == 0)
                out.insert(child);
        return out;
    };
    screens.frames(40);
    const std::set<stage::Node*> before = stars();
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(menu->isScheduled(SceneFrame::kPeriodicKey));

    screens.tap(sprite(menu, "btn_start1.png"));
    EXPECT_FALSE(menu->isScheduled(SceneFrame::kPeriodicKey));
    for (int i = 0; i < 44; ++i) {
        screens.frames(1);
        for (stage::Node* star : stars()) EXPECT_TRUE(before.count(star)) << "a star made after the tap, frame " << i;
    }
    EXPECT_EQ(GateSence::itemNo, 3);
    EXPECT_TRUE(GateSence::changeBgMusic);
    stage::Scene* now = screens.director()->getRunningScene();
    ASSERT_NE(now, nullptr);
    ASSERT_FALSE(now->getChildren().empty());
    EXPECT_NE(dynamic_cast<GateSence*>(now->getChildren().front()), nullptr);
    menu->release();
}

// A picture the loading screen did not put into the cache shows nothing; the menu still opens,
// runs and answers.
TEST_F(MenuSenceTest, PicturesMissingFromTheCacheShowNothing) {
    stage::TextureCache::instance().removeAllTextures();
    MenuSence* menu = openMenu(false);
    ASSERT_NE(menu, nullptr);
    screens.frames(80);
    int empty = 0;
    for (stage::Node* child : menu->getChildren())
        if (auto* s = dynamic_cast<stage::Sprite*>(child); s && s->getTexture() == nullptr) ++empty;
    // Background, sound switch, exit, start, seven letters, two shortcuts; stars come and go.
    EXPECT_GE(empty, 13);
    // The pictures loaded on demand are there.
    EXPECT_NE(sprite(menu, "my_menu_btn.png"), nullptr);
    EXPECT_NE(sprite(menu, "app_beian_number_bg.png"), nullptr);
    backKey();
    EXPECT_TRUE(ended());
}

// The sound switch is built hidden and so never tapped; its action, once it shows, toggles the
// switch, the music and its picture.
TEST_F(MenuSenceTest, SoundSwitchIsHiddenAndTogglesWhenShown) {
    MenuSence* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    stage::Sprite* soundSwitch = sprite(menu, "btn_sound_open.png");
    ASSERT_NE(soundSwitch, nullptr);
    EXPECT_FALSE(soundSwitch->isVisible());
    screens.tap(soundSwitch);  // hidden: the tap goes to nothing
    EXPECT_TRUE(GameUtil::isSoundOpen);

    soundSwitch->setVisible(true);
    reports.clear();
    screens.tap(soundSwitch);
    EXPECT_FALSE(GameUtil::isSoundOpen);
    EXPECT_EQ(soundSwitch->getFileName(), "btn_sound_close.png");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().rfind("sound ef_btn.mp3", 0), 0u);

    reports.clear();
    screens.tap(soundSwitch);
    EXPECT_TRUE(GameUtil::isSoundOpen);
    EXPECT_EQ(soundSwitch->getFileName(), "btn_sound_open.png");
    // Turned on: no click (the switch was off), the menu music in a loop at half volume.
    EXPECT_EQ(reports, (std::vector<std::string>{"music volume  0.5", "music play bgmusic_menu.mp3 true"}));
    EXPECT_FLOAT_EQ(stage::AudioPlayer::instance().getBackgroundMusicVolume(), 0.5f);
    stage::AudioPlayer::instance().stopBackgroundMusic();
}

}  // namespace
