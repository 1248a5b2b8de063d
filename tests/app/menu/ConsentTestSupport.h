#pragma once
// In-process screen tests of the consent flow: a stand-in menu layer that carries the flow the
// way the menu does (its own hub button and start button behind the dialogs), a fixture that
// runs it in a director with the real assets and text table, a fresh settings store and a real
// HTTPS switch host, and records what the app asked of the platform (sounds, bridge calls, HTTP).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/menu/SwitchServer.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "app/menu/ConsentFlow.h"
#include "app/menu/DialogParts.h"
#include "app/menu/MenuSence.h"
#include "app/shell/GameSetting.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/MainQueue.h"
#include "stage/input/EventDispatcher.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/ui/Button.h"

namespace consenttest {

// Carries the consent flow as the menu does: dialogs over a hub button and a start button.
class ConsentProbeSence : public ScreenLayer, public ConsentFlow::Host {
public:
    static int baseModeCount;  // the process-wide count of basic-mode notices
    static bool popupOpen;     // the web page popup's flag

    static stage::Scene* createScene() { return SceneFrame::createScene<ConsentProbeSence>(); }
    static ConsentProbeSence* create() { return SceneFrame::create<ConsentProbeSence>(); }
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        SceneFrame::addBackground(this, winSize, "menubg.png");
        hub = stage::Sprite::create("my_menu_btn.png");
        SceneFrame::place(hub, winSize, 0.05f, 0.30f, 0.3f);
        addChild(hub);
        start = stage::Sprite::create("btn_start1.png");
        SceneFrame::place(start, winSize, 0.87f, 0.28f, 0.5f);
        addChild(start, 2);
        flow.build(this, winSize, *this, baseModeCount);
        flow.startTimeDecision();
        return SceneFrame::finishInit(this, SceneFrame::kMenuPeriod);
    }
    void cleanup() override {
        flow.dropPendingAnswers();
        stage::Layer::cleanup();
    }
    bool onTouchBegan(stage::Touch* touch, stage::Event*) override {
        const stage::Vec2 p = SceneFrame::touchPoint(touch);
        if (flow.dispatchTouch(p)) return true;
        if (DialogParts::isHit(start, p)) ++menuTaps;
        if (DialogParts::isHit(hub, p)) ++menuTaps;
        return true;
    }
    void keyback() {}

    void setHubButtonVisible(bool visible) override { hub->setVisible(visible); }
    void openPolicyPage(ConsentFlow::PolicyPage page) override {
        SceneFrame::playClick();
        pages.push_back(page);
    }
    bool popupWebViewShowing() const override { return popupOpen; }
    void doDelayExitCallback(stage::Node*) override { stage::Director::instance().end(); }

    ConsentFlow flow;
    stage::Sprite* hub = nullptr;
    stage::Sprite* start = nullptr;
    int menuTaps = 0;
    std::vector<ConsentFlow::PolicyPage> pages;
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};
inline int ConsentProbeSence::baseModeCount = 0;
inline bool ConsentProbeSence::popupOpen = false;

// The flow and the hub button of the stand-in and of the real menu.
inline ConsentFlow& flowOf(ConsentProbeSence* menu) { return menu->flow; }
inline ConsentFlow& flowOf(MenuSence* menu) { return menu->consent(); }
inline stage::Sprite* hubOf(ConsentProbeSence* menu) { return menu->hub; }
inline stage::Sprite* spriteOf(stage::Node* layer, const std::string& file) {
    for (stage::Node* child : layer->getChildren())
        if (auto* s = dynamic_cast<stage::Sprite*>(child); s != nullptr && s->getFileName() == file) return s;
    return nullptr;
}
inline stage::Sprite* hubOf(MenuSence* menu) { return spriteOf(menu, "my_menu_btn.png"); }

// The pictures the loading screen leaves in the texture cache for the menu and its dialogs.
inline void preloadMenuPictures() {
    for (const char* file : {"menubg.png",
                             "btn_sound_open.png",
                             "btn_sound_close.png",
                             "btn_exit.png",
                             "btn_start1.png",
                             "title_1.png",
                             "title_2.png",
                             "title_3.png",
                             "title_4.png",
                             "title_5.png",
                             "title_6.png",
                             "title_7.png",
                             "star_ani1.png",
                             "star_ani2.png",
                             "star_ani3.png",
                             "star_ani4.png",
                             "yszc_showbtn1.png",
                             "yszc_showbtn2.png",
                             "yszc_bg.png",
                             "yszc_blackbg.png",
                             "yszc_btn_ok.png",
                             "yszc_btn_cancel.png",
                             "yszc_btn_second_ok.png",
                             "yszc_btn_second_exit.png",
                             "yszc_btn_second_base.png"})
        stage::TextureCache::instance().addImage(file);
}

// The screen states of the consent flow on the menu.
enum class Screen { Menu, FirstStart, SecondStart, BasicNotice, AgeDialog, ParentNotice, Loading, Pad };

inline const char* name(Screen s) {
    switch (s) {
        case Screen::Menu: return "Menu";
        case Screen::FirstStart: return "FirstStart";
        case Screen::SecondStart: return "SecondStart";
        case Screen::BasicNotice: return "BasicNotice";
        case Screen::AgeDialog: return "AgeDialog";
        case Screen::ParentNotice: return "ParentNotice";
        case Screen::Loading: return "Loading";
        case Screen::Pad: return "Pad";
    }
    return "?";
}

// The state the flow shows; "Several" when more than one flag is up (never expected).
inline std::string screenOf(ConsentFlow& flow) {
    std::vector<Screen> up;
    if (flow.consentDialogs().isFirstStartShowing()) up.push_back(Screen::FirstStart);
    if (flow.consentDialogs().isSecondStartShowing()) up.push_back(Screen::SecondStart);
    if (flow.consentDialogs().isBaseModeNoticeShowing()) up.push_back(Screen::BasicNotice);
    if (flow.ageDialogs().isAge14ConfirmShowing()) up.push_back(Screen::AgeDialog);
    if (flow.ageDialogs().isParentConfirmShowing()) up.push_back(Screen::ParentNotice);
    if (flow.loading().isShowing()) up.push_back(Screen::Loading);
    if (flow.pad().isShowing()) up.push_back(Screen::Pad);
    if (up.empty()) return name(Screen::Menu);
    if (up.size() > 1) return "Several";
    return name(up.front());
}

class ConsentTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        shelltest::ShellTest::SetUp();
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            std::string first;
            if (!fields.empty()) first = fields[0].second.asString();
            if (event == "sound") sounds_.push_back({first});
            if (event == "bridge" && first == "isUserAgreeYszc") bridged.push_back(fields[1].second.asString());
            if (event == "http") httpSent.push_back(fields[1].second.asString());
            if (event == "http_done") httpDone.push_back(first);
        });
        ConsentProbeSence::baseModeCount = 0;
        ConsentProbeSence::popupOpen = false;
        MenuSence::baseModeConfirmShowdCount = 0;
        MenuSence::isPopupWebViewShow = false;
        GameUtil::isNative = false;
        ASSERT_TRUE(server.ok()) << "the HTTPS switch host did not start (openssl or the test server program)";
        auto& settings = stage::AppConfig::instance();
        settings.clear();
        settings.set("static_host", server.host());
        settings.set("unlock_sum", "27");
        settings.set("activity_class", "org/tavrel/test/NoSuchActivity");
        stage::HttpClient::instance().setCABundle(switchserver::SwitchServer::caFile());
    }
    void TearDown() override {
        stage::HttpClient::instance().shutdown();
        stage::HttpClient::instance().setCABundle("");
        stage::HttpClient::instance().setTimeoutMs(stage::HttpClient::kDefaultTimeoutMs);
        stage::AppConfig::instance().clear();
        GameUtil::isNative = false;
        MenuSence::isPopupWebViewShow = false;
        shelltest::ShellTest::TearDown();
    }

    // Builds the stand-in (or the real) menu as the running scene (the first one) and returns it.
    template <class Menu = ConsentProbeSence>
    Menu* open() {
        preloadMenuPictures();
        show(Menu::createScene());
        return runningLayer<Menu>();
    }

    // A finger on a scene point: down and up. No frame runs, so no answer of the switch host can
    // slip in between a tap and what the test looks at next; time moves on only in wait(),
    // frames() and settle().
    void tapAt(const stage::Vec2& scenePoint) {
        auto* director = &stage::Director::instance();
        const stage::Vec2 view = director->convertToUI(scenePoint);
        director->getEventDispatcher()->touchBegan(1, view);
        director->getEventDispatcher()->touchEnded(1, view);
    }
    // A finger on the centre of a node.
    void tap(const stage::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getParent(), nullptr);
        const stage::Rect box = node->getBoundingBox();
        tapAt(node->getParent()->convertToWorldSpace(
            stage::Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2)));
    }
    // Runs frames for `seconds` of frame time.
    void wait(double seconds) {
        for (double t = 0; t < seconds - 1e-6; t += 0.025) frame();
    }
    // Lets the switch request answer: the answer runs in the next frame, its decision in the one after.
    void settle() {
        ASSERT_TRUE(stage::HttpClient::instance().waitForAnswers(45.0));
        frames(3);
    }
    // Types a code on the pad through its number buttons.
    template <class Menu>
    void typeCode(Menu* menu, const std::string& digits) {
        for (char c : digits) tap(flowOf(menu).pad().numberButtons().at(static_cast<size_t>(c - '0')));
    }
    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : sounds_) n += s.file == sound ? 1 : 0;
        return n;
    }
    static bool ended() { return stage::Director::instance().isEnded(); }

    switchserver::SwitchServer server;
    std::vector<std::string> bridged;  // the answers handed to the host activity
    std::vector<std::string> httpSent;
    std::vector<std::string> httpDone;
};

}  // namespace consenttest
