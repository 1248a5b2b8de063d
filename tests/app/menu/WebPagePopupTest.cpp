// The web page popup on a running scene: what it is made of and where, its open flag, its close
// button, stacking, and the policy-page step with offline pages off and on.
#include "tests/support/TestEngine.h"
#include "app/menu/WebPagePopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/display/InProcessScreen.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/system/Observer.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"
#include "app/util/GameUtil.h"

namespace {

// Shows the popup over a live scene at two window sizes and checks its layout, its order among the
// scene's children and its reaction to touches, passing one flag by reference through show and
// open. The fixture builds the screen and scene before each test and puts back the process-wide
// settings afterwards, because the flag, GameUtil::isNative, the URL launcher, the observer and
// the app config outlive a test object. A test opens a popup, runs a frame, touches it and runs
// another frame before looking at the scene and the flag. The last test works without the fixture,
// since it needs a director with no running scene.
bool testFlag = false;

// One window size to run the suite at; name becomes the suffix of the test names.
struct SizeCase {
    const char* name;
    float w, h;
};

class WebPagePopupTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        screens_ = std::make_unique<inprocess::Screens>(stage::Size(GetParam().w, GetParam().h));
        scene_ = stage::Scene::create();
        // Something of the scene's own above the default z-order, which the popup must still cover.
        auto* own = stage::Sprite::create("menubg.png");
        scene_->addChild(own, 999);
        screens_->director()->runWithScene(scene_);
        screens_->frames(1);
        testFlag = false;
        GameUtil::isNative = false;
        // The lambda captures this, so TearDown has to unset the observer before the fixture is
        // destroyed. An event without fields is skipped, which keeps fields[0] valid.
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            if (event == "url" && !fields.empty()) urls_.push_back(fields[0].second.asString());
        });
        // Reports success and opens nothing; the tests read the requested address from the
        // observer's "url" event instead.
        stage::setURLLauncher([](const std::string&) { return true; });
        stage::AppConfig::instance().set("static_host", "pages.test");
    }
    void TearDown() override {
        stage::ServiceObserver::set(nullptr);
        stage::setURLLauncher(nullptr);
        stage::AppConfig::instance().clear();
        GameUtil::isNative = false;
        testFlag = false;
        screens_.reset();
    }
    // Looks at the scene's direct children only. The scene's own sprite fails the cast, so an
    // empty result means that no popup is up.
    std::vector<stage::ui::Layout*> panels() const {
        std::vector<stage::ui::Layout*> out;
        for (stage::Node* child : scene_->getChildren())
            if (auto* p = dynamic_cast<stage::ui::Layout*>(child)) out.push_back(p);
        return out;
    }
    static stage::ui::Button* closeOf(stage::ui::Layout* panel) {
        return inprocess::Screens::childOfKind<stage::ui::Button>(panel, "button");
    }

    std::unique_ptr<inprocess::Screens> screens_;
    // Not owned here: valid only while the screen shows the scene, so not to be used after
    // screens_ is reset.
    stage::Scene* scene_ = nullptr;
    std::vector<std::string> urls_;
};

TEST_P(WebPagePopupTest, BuildsThePanelOverTheRunningScene) {
    const float W = GetParam().w, H = GetParam().h;
    stage::ui::Layout* panel = WebPagePopup::show("file:///android_asset/www/yszc_native.html", testFlag);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(testFlag);
    EXPECT_EQ(panel->getParent(), scene_);
    // One above the 999 of the scene's own sprite, so the popup sorts last and is drawn over it.
    EXPECT_EQ(panel->getLocalZOrder(), 1000);
    EXPECT_EQ(scene_->getSortedChildren().back(), panel);
    EXPECT_FLOAT_EQ(panel->getContentSize().width, 800.f);
    EXPECT_FLOAT_EQ(panel->getContentSize().height, 480.f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), W / 2);
    EXPECT_FLOAT_EQ(panel->getPositionY(), H / 2);
    // The panel keeps its 800 x 480 size and each axis is stretched on its own: in a 2400 x 1080
    // window the scale is 3 across and 2.25 up, with the centre at 1200, 540.
    EXPECT_FLOAT_EQ(panel->getScaleX(), W / 800.f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), H / 480.f);

    // backdrop, frame, close button, web view, in that order.
    const auto& kids = panel->getChildren();
    // Must stop the test on a wrong count, as the four lines below index the children directly.
    ASSERT_EQ(kids.size(), 4u);
    auto* backdrop = dynamic_cast<stage::Sprite*>(kids[0]);
    auto* frame = dynamic_cast<stage::Sprite*>(kids[1]);
    auto* close = dynamic_cast<stage::ui::Button*>(kids[2]);
    auto* view = dynamic_cast<stage::ui::WebView*>(kids[3]);
    ASSERT_TRUE(backdrop && frame && close && view);
    EXPECT_EQ(backdrop->getFileName(), "resultbg.png");
    EXPECT_FLOAT_EQ(backdrop->getPositionX(), 400.f);
    EXPECT_FLOAT_EQ(backdrop->getPositionY(), 240.f);
    EXPECT_FLOAT_EQ(backdrop->getScaleX(), 1.f);
    EXPECT_EQ(frame->getFileName(), "popup_bg.png");
    EXPECT_FLOAT_EQ(frame->getPositionX(), 400.f);
    // Children are placed in the panel's own 800 x 480 units, so these numbers hold for both
    // windows: 230.4 is 0.48 of 480, and the close button's 704 is 0.88 of 800. The tolerance
    // allows for float rounding in such products.
    EXPECT_NEAR(frame->getPositionY(), 230.4f, 1e-3);
    EXPECT_FLOAT_EQ(frame->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(frame->getScaleY(), 0.65f);
    EXPECT_EQ(close->getNormalFile(), "popup_close.png");
    EXPECT_NEAR(close->getPositionX(), 704.f, 1e-3);
    EXPECT_NEAR(close->getPositionY(), 436.8f, 1e-3);
    EXPECT_FLOAT_EQ(close->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(close->getScaleY(), 0.7f);
    EXPECT_FLOAT_EQ(view->getPositionX(), 400.f);
    EXPECT_NEAR(view->getPositionY(), 223.2f, 1e-3);
    EXPECT_NEAR(view->getContentSize().width, 608.f, 1e-3);
    EXPECT_NEAR(view->getContentSize().height, 340.8f, 1e-3);
    EXPECT_EQ(view->getURL(), "file:///android_asset/www/yszc_native.html");
}

TEST_P(WebPagePopupTest, CloseRemovesThePanelAndClearsTheFlag) {
    stage::ui::Layout* panel = WebPagePopup::show("file:///android_asset/www/yhxy_native.html", testFlag);
    ASSERT_NE(panel, nullptr);
    screens_->frames(1);
    // A touch that leaves the button before it ends closes nothing.
    stage::ui::Button* close = closeOf(panel);
    ASSERT_NE(close, nullptr);
    auto* dispatcher = screens_->director()->getEventDispatcher();
    const stage::Rect box = close->getBoundingBox();
    // The bounding box is in the coordinates of the button's parent, so the panel converts its
    // centre to world space, not the button. The dispatcher takes UI points, hence the second
    // conversion.
    const stage::Vec2 centre =
        panel->convertToWorldSpace(stage::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
    dispatcher->touchBegan(1, screens_->director()->convertToUI(centre));
    screens_->frames(1);
    // The same touch id as the press makes this the end of that touch, in a window corner far from
    // the button.
    dispatcher->touchEnded(1, stage::Vec2(1, 1));
    screens_->frames(1);
    EXPECT_EQ(panels().size(), 1u);
    EXPECT_TRUE(testFlag);

    screens_->tap(close);
    screens_->frames(1);
    EXPECT_TRUE(panels().empty());
    EXPECT_FALSE(testFlag);
}

TEST_P(WebPagePopupTest, TwoPopupsStackAndClosingEitherClearsTheFlag) {
    stage::ui::Layout* lower = WebPagePopup::show("file:///android_asset/www/yszc_native.html", testFlag);
    stage::ui::Layout* upper = WebPagePopup::show("file:///android_asset/www/yhxy_native.html", testFlag);
    ASSERT_TRUE(lower && upper);
    screens_->frames(1);
    // Both popups have the same z-order, so the one shown later must sort above the earlier one.
    auto sorted = scene_->getSortedChildren();
    ASSERT_GE(sorted.size(), 2u);
    EXPECT_EQ(sorted.back(), upper);
    EXPECT_EQ(sorted[sorted.size() - 2], lower);

    // The upper close button covers the lower one: a tap there closes the upper popup only, and
    // the flag is cleared although the lower popup still shows.
    screens_->tap(closeOf(lower));
    screens_->frames(1);
    EXPECT_FALSE(testFlag);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panels()[0], lower);

    // With the upper popup gone the same tap reaches the lower one. The flag is already down and
    // has to stay down, as it is a plain bool and not a count of open popups.
    screens_->tap(closeOf(lower));
    screens_->frames(1);
    EXPECT_FALSE(testFlag);
    EXPECT_TRUE(panels().empty());
}

TEST_P(WebPagePopupTest, PolicyPagesOpenRemotelyOrInThePopup) {
    // The three arrays run in parallel: index i is the same page, its remote address and its local
    // one.
    const WebPagePopup::Page* pages[] = {&WebPagePopup::privacyPolicy, &WebPagePopup::userAgreement,
                                         &WebPagePopup::childrenPrivacy};
    const char* remote[] = {"https://pages.test/html/yszc/yszc_ovanteri_v11_2.html",
                            "https://pages.test/html/yhxy/yhxy_ovanteri.html",
                            "https://pages.test/html/yszc/etyszc_ovanteri.html"};
    const char* local[] = {"file:///android_asset/www/yszc_native.html", "file:///android_asset/www/yhxy_native.html",
                           "file:///android_asset/www/etyszc_native.html"};
    // A round resets neither the popup nor the flag, so it has to end with the popup closed and
    // the flag down, or the first checks of the next round fail.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(local[i]);
        GameUtil::isNative = false;
        urls_.clear();
        WebPagePopup::open(*pages[i], testFlag);
        EXPECT_EQ(urls_, std::vector<std::string>{remote[i]});
        EXPECT_FALSE(testFlag);
        EXPECT_TRUE(panels().empty());

        GameUtil::isNative = true;
        // Drops the address recorded by the remote step, so that an empty list proves the popup
        // step launched nothing.
        urls_.clear();
        WebPagePopup::open(*pages[i], testFlag);
        EXPECT_TRUE(urls_.empty());
        EXPECT_TRUE(testFlag);
        ASSERT_EQ(panels().size(), 1u);
        auto* view = inprocess::Screens::childOfKind<stage::ui::WebView>(panels()[0], "web_view");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getURL(), local[i]);
        screens_->frames(1);
        screens_->tap(closeOf(panels()[0]));
        screens_->frames(1);
        EXPECT_FALSE(testFlag);
    }
}

// Without a scene to show it on nothing is built and the flag stays down, so the back key and
// the dialogs keep working.
TEST(WebPagePopupWithoutScene, BuildsNothingAndLeavesTheFlagDown) {
    // The director is left without runWithScene, which is what makes the running scene null.
    inprocess::Screens screens(stage::Size(800, 480));
    ASSERT_EQ(screens.director()->getRunningScene(), nullptr);
    bool flag = false;
    EXPECT_EQ(WebPagePopup::show("file:///android_asset/www/yszc_native.html", flag), nullptr);
    EXPECT_FALSE(flag);
}

// In the 800 x 480 window both scales are 1, so mixed-up axes would go unnoticed there; the wide
// window, with 3 and 2.25, tells them apart.
INSTANTIATE_TEST_SUITE_P(Windows, WebPagePopupTest,
                         ::testing::Values(SizeCase{"Design", 800, 480}, SizeCase{"Wide", 2400, 1080}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
