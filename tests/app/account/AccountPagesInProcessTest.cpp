// The account pages inside the test process, for what a scripted run cannot reach: an answer of
// the back-end that comes after the page has gone (the runner waits for every answer before the
// next frame), and the offline-pages variant of the hub and its pages with the hub's web page
// popup.
#include "tests/support/TestEngine.h"
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/CheHuiYszcSence.h"
#include "app/account/CommentSence.h"
#include "app/account/DelAccountSence.h"
#include "app/account/MySence.h"
#include "tests/app/account/BackendServer.h"
#include "tests/app/display/InProcessScreen.h"
#include "app/menu/MenuSence.h"
#include "app/shell/GameSetting.h"
#include "stage/base/MainQueue.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/system/Observer.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Layout.h"
#include "stage/ui/WebView.h"
#include "app/util/GameUtil.h"

namespace {

using inprocess::Screens;

// One event the app reported through the service observer, kept with its fields in the order they
// came.
struct Report {
    std::string event;
    stage::ValueFields fields;
    // Looks the field up by name; the first match wins, and an absent field gives Null instead of
    // failing, so a caller that cares must check the type as well as the value.
    stage::Value field(const std::string& name) const {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return stage::Value::Null;
    }
};

class AccountInProcess : public ::testing::Test {
protected:
    void SetUp() override { MySence::isPopupWebViewShow = false; }
    void TearDown() override {
        GameUtil::isNative = false;
        MySence::isPopupWebViewShow = false;
    }
    // The engine of a test's screens: the back end on the test's server with its CA trusted, the
    // static host a name of its own, every service call reported.
    std::function<void(stage::EngineConfig&)> engineSetUp() {
        return [this](stage::EngineConfig& config) {
            config.settings = {{"backend_host", server.host()},
                               {"static_host", "static.test.example"},
                               {"ca_bundle", backend::Certificates::shared().ca}};
            config.observer = [this](const std::string& event, const stage::ValueFields& fields) {
                reports.push_back({event, fields});
            };
        };
    }

    // The app layer of the running scene (after any transition has ended).
    template <class T>
    T* running() {
        // Gives null both when no scene runs and when the scene has no direct child of type T, so
        // the tests also use it to show that a screen has gone.
        stage::Scene* scene = Screens::director()->getRunningScene();
        if (scene == nullptr) return nullptr;
        for (stage::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    size_t count(const std::string& event) const {
        // Counts over the whole test so far; a check on one step needs the count from before that
        // step subtracted.
        size_t n = 0;
        for (const auto& r : reports) n += r.event == event;
        return n;
    }
    // Null for a null layer, an unknown tag or a child that is not a button, so the tests can
    // assert on the result.
    static stage::ui::Button* buttonOf(stage::Node* layer, int tag) {
        return layer != nullptr ? dynamic_cast<stage::ui::Button*>(layer->getChildByTag(tag)) : nullptr;
    }
    // The popups on the running scene: its layouts at z-order 1000.
    static std::vector<stage::Node*> popups() {
        // Needs a running scene. The list is built anew at each call, so it follows popups as they
        // open and close.
        std::vector<stage::Node*> out;
        for (stage::Node* child : Screens::director()->getRunningScene()->getChildren())
            if (child->getLocalZOrder() == 1000 && std::string(child->kind()) == "layout") out.push_back(child);
        return out;
    }
    static stage::ui::WebView* webViewOf(stage::Node* popup) {
        for (stage::Node* child : popup->getChildren())
            if (auto* web = dynamic_cast<stage::ui::WebView*>(child)) return web;
        return nullptr;
    }
    static void backKey() {
        Screens::director()->getEventDispatcher()->keyPressed(stage::KeyCode::BACK);
        Screens::director()->getEventDispatcher()->keyReleased(stage::KeyCode::BACK);
    }

    backend::Server server;
    std::vector<Report> reports;
};

TEST_F(AccountInProcess, AnAnswerAfterTheFormHasGoneTouchesNothing) {
    ASSERT_TRUE(backend::Certificates::shared().ok);
    ASSERT_TRUE(server.running());
    server.answerWith(200, 400);
    Screens screens(stage::Size(800, 480), engineSetUp());
    CommentSence* form = screens.open<CommentSence>(CommentSence::createScene());
    ASSERT_NE(form, nullptr);
    screens.tap(Screens::childOfKind(form, "edit_box"));
    Screens::type("sent & gone");
    screens.frames(1);
    screens.tap(buttonOf(form, CommentSence::kCommitTag));
    screens.frames(1);
    ASSERT_EQ(count("http"), 1u);

    // Straight to the hub: the form is released while the answer is still on its way.
    Screens::director()->replaceScene(MySence::createScene());
    screens.frames(2);
    ASSERT_NE(running<MySence>(), nullptr);
    EXPECT_EQ(count("http_done"), 0u);

    ASSERT_TRUE(stage::HttpClient::instance().waitForAnswers(10));
    screens.frames(2);
    EXPECT_EQ(count("http_done"), 1u);
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(backend::fields(server.received()[0].body).at(1).second, "sent & gone");
    EXPECT_EQ(GameSetting::get(GameSetting::userComment), "sent & gone");
    EXPECT_NE(running<MySence>(), nullptr);
}

TEST_F(AccountInProcess, OfflineHubHidesFeedbackAndMovesTheOthersUp) {
    GameUtil::isNative = true;
    Screens screens(stage::Size(800, 480), engineSetUp());
    MySence* hub = screens.open<MySence>(MySence::createScene());
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(buttonOf(hub, MySence::kCommentTag), nullptr);
    EXPECT_FALSE(buttonOf(hub, MySence::kCommentTag)->isVisible());
    const struct {
        int tag;
        float fx, fy;
    } places[] = {{2, 0.30f, 0.70f}, {3, 0.30f, 0.53f}, {4, 0.30f, 0.36f},
                  {5, 0.30f, 0.19f}, {7, 0.70f, 0.70f}, {6, 0.70f, 0.53f}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.tag);
        stage::ui::Button* b = buttonOf(hub, p.tag);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isVisible());
        EXPECT_NEAR(b->getPositionX(), p.fx * 800, 0.01);
        EXPECT_NEAR(b->getPositionY(), p.fy * 480, 0.01);
    }
    // A touch where the feedback button was reaches the button now in its place.
    screens.tap(buttonOf(hub, MySence::kCommentTag));
    screens.frames(45);
    EXPECT_NE(running<DelAccountSence>(), nullptr);
}

TEST_F(AccountInProcess, OfflineHubOpensItsPagesInThePopupAndTheBackKeyClearsIt) {
    GameUtil::isNative = true;
    Screens screens(stage::Size(800, 480), engineSetUp());
    MySence* hub = screens.open<MySence>(MySence::createScene());
    ASSERT_NE(hub, nullptr);

    screens.tap(buttonOf(hub, MySence::kSdkPageTag));
    screens.frames(1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_TRUE(MySence::isPopupWebViewShow);
    ASSERT_NE(webViewOf(popups()[0]), nullptr);
    EXPECT_EQ(webViewOf(popups()[0])->getURL(), "file:///android_asset/www/sdk_collect_info_stagekit_gromore_csj.html");
    EXPECT_EQ(count("url"), 0u);

    // While it is open the web view covers the hub's buttons; a press that reaches one anyway
    // clicks and does nothing else, and the back picture is ignored.
    for (int tag : {2, 3, 4, 6, 7}) screens.tap(buttonOf(hub, tag));
    const size_t soundsBefore = count("sound");
    for (int tag = 1; tag <= 7; ++tag) hub->onButtonClicked(buttonOf(hub, tag), MySence::TouchEventType::ENDED);
    EXPECT_EQ(count("sound") - soundsBefore, 7u);
    stage::Touch touch(1, Screens::director()->convertToUI(stage::Vec2(0.93f * 800, 0.90f * 480)), 480.f);
    hub->onTouchBegan(&touch, nullptr);
    screens.frames(45);
    EXPECT_EQ(running<MySence>(), hub);
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_TRUE(MySence::isPopupWebViewShow);

    // The close button removes it and clears the flag; the hub works again.
    stage::ui::Button* close = nullptr;
    for (stage::Node* child : popups()[0]->getChildren())
        if (auto* b = dynamic_cast<stage::ui::Button*>(child)) close = b;
    ASSERT_NE(close, nullptr);
    screens.tap(close);
    screens.frames(1);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(MySence::isPopupWebViewShow);

    // Open again, then the back key: to the menu, the flag cleared for the next visit.
    screens.tap(buttonOf(hub, MySence::kComplaintPageTag));
    screens.frames(1);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(webViewOf(popups()[0])->getURL(), "file:///android_asset/www/grxx_tsjb.html");
    backKey();
    EXPECT_FALSE(MySence::isPopupWebViewShow);
    screens.frames(45);
    EXPECT_EQ(running<MySence>(), nullptr);
    EXPECT_NE(running<MenuSence>(), nullptr);
}

TEST_F(AccountInProcess, OfflineDeletionHasOnlyItsBackButton) {
    GameUtil::isNative = true;
    Screens screens(stage::Size(800, 480), engineSetUp());
    DelAccountSence* page = screens.open<DelAccountSence>(DelAccountSence::createScene());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(buttonOf(page, DelAccountSence::kConfirmTag), nullptr);
    EXPECT_FALSE(buttonOf(page, DelAccountSence::kConfirmTag)->isVisible());
    ASSERT_NE(buttonOf(page, DelAccountSence::kBackTag), nullptr);
    EXPECT_NEAR(buttonOf(page, DelAccountSence::kBackTag)->getPositionX(), 400, 0.01);
    screens.tap(buttonOf(page, DelAccountSence::kBackTag));
    screens.frames(45);
    EXPECT_NE(running<MySence>(), nullptr);
    EXPECT_EQ(count("http"), 0u);
}

TEST_F(AccountInProcess, OfflineWithdrawalSendsNothingButResetsConsentAndTellsTheHost) {
    GameUtil::isNative = true;
    Screens screens(stage::Size(800, 480), engineSetUp());
    GameSetting::set(GameSetting::isUserAgreeYszc, true);
    GameSetting::set(GameSetting::isBaseMode, true);
    CheHuiYszcSence* page = screens.open<CheHuiYszcSence>(CheHuiYszcSence::createScene());
    ASSERT_NE(page, nullptr);
    screens.tap(buttonOf(page, CheHuiYszcSence::kConfirmTag));
    screens.frames(2);
    EXPECT_EQ(count("http"), 0u);
    EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
    EXPECT_FALSE(GameSetting::get(GameSetting::isBaseMode));
    size_t told = 0;
    for (const auto& r : reports) {
        if (r.event != "bridge" || r.field("method").asString() != "isUserAgreeYszc") continue;
        ++told;
        EXPECT_EQ(r.field("arg").getType(), stage::Value::Type::BOOLEAN);
        EXPECT_FALSE(r.field("arg").asBool());
    }
    EXPECT_EQ(told, 1u);
    server.answerWith(200);
    EXPECT_TRUE(server.received().empty());
}

}  // namespace
