// The remote verification switch against a real HTTPS host: who must pass the pad for each
// content of "pvset.txt", what a failed fetch does, and that an answer for a menu that has left
// is dropped.
#include <string>

#include "tests/app/menu/ConsentTestSupport.h"

namespace consenttest {
namespace {

class VerifySwitchTest : public ConsentTest {};

TEST_F(VerifySwitchTest, DecisionOnValuesAndBodies) {
    struct Case {
        int value;
        bool age14more;
        VerifySwitch::Decision expected;
    };
    using D = VerifySwitch::Decision;
    for (const Case& c :
         {Case{2, true, D::ShowPad}, Case{2, false, D::ShowPad}, Case{1, false, D::ShowPad},
          Case{1, true, D::GrantConsent}, Case{0, false, D::GrantConsent}, Case{3, false, D::GrantConsent},
          Case{'2', true, D::GrantConsent}, Case{-1, false, D::GrantConsent}}) {
        SCOPED_TRACE(::testing::Message() << c.value << " " << c.age14more);
        EXPECT_EQ(VerifySwitch::decide(c.value, c.age14more), c.expected);
    }
    struct Body {
        std::string body;
        int value;
    };
    for (const Body& b : {Body{"2", 2}, Body{"1", 1}, Body{"0", 0}, Body{"x", 0}, Body{"", 0}, Body{"2\n", 0},
                          Body{"12", 0}, Body{std::string(1, '\2'), 0}, Body{std::string(1, '\0'), 0}}) {
        SCOPED_TRACE(b.body);
        EXPECT_EQ(VerifySwitch::valueOfBody(b.body), b.value);
    }
    stage::AppConfig::instance().set("static_host", "static.example:8443");
    EXPECT_EQ(VerifySwitch::address(), "https://static.example:8443/com.quen.tavrel/pvset.txt");
}

// Through the menu: the answer to the age question, the file on the host (or no host), and what
// follows OK.
TEST_F(VerifySwitchTest, TheFileDecidesWhoMustPassThePad) {
    switchserver::SilentPort silent;
    ASSERT_TRUE(silent.ok());
    struct Case {
        const char* name;
        bool under14;
        std::string host;  // "" the test server
        std::string body;
        int status;
        bool pad;
    };
    const std::string refused = switchserver::refusedHost();
    const Case cases[] = {
        {"2, 14 or older", false, "", "2", 200, true},        {"2, under 14", true, "", "2", 200, true},
        {"1, 14 or older", false, "", "1", 200, false},       {"1, under 14", true, "", "1", 200, true},
        {"2 and a line break", true, "", "2\n", 200, false},  {"empty file", true, "", "", 200, false},
        {"another byte", true, "", "7", 200, false},          {"missing file", true, "", "2", 404, false},
        {"server error", true, "", "2", 500, false},          {"refused port", true, refused, "", 200, false},
        {"silent host", true, silent.host(), "", 200, false},
    };
    // A silent host ends with the client's own time-out.
    stage::HttpClient::instance().setTimeoutMs(800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
        GameSetting::set(GameSetting::isUserAgreeYszc, false);
        stage::AppConfig::instance().set("static_host", c.host.empty() ? server.host() : c.host);
        server.serve(c.body, c.status);
        bridged.clear();
        httpSent.clear();
        httpDone.clear();

        ConsentProbeSence* menu = open();
        ASSERT_NE(menu, nullptr);
        tap(c.under14 ? menu->flow.ageDialogs().under14Button() : menu->flow.ageDialogs().age14OrMoreButton());
        if (c.under14) tap(menu->flow.ageDialogs().parentYesButton());
        tap(menu->flow.consentDialogs().firstOkButton());
        EXPECT_EQ(screenOf(menu->flow), "Loading");
        EXPECT_TRUE(menu->flow.loading().sprite()->isVisible());
        // Taps on the menu behind do nothing while the indicator shows.
        tap(menu->start);
        EXPECT_EQ(menu->menuTaps, 0);
        settle();
        EXPECT_FALSE(menu->flow.loading().sprite()->isVisible());
        EXPECT_EQ(screenOf(menu->flow), c.pad ? "Pad" : "Menu");
        EXPECT_EQ(GameSetting::get(GameSetting::isUserAgreeYszc), !c.pad);
        EXPECT_EQ(bridged, c.pad ? std::vector<std::string>{} : std::vector<std::string>{"true"});
        const std::string address =
            "https://" + (c.host.empty() ? server.host() : c.host) + "/com.quen.tavrel/pvset.txt";
        EXPECT_EQ(httpSent, std::vector<std::string>{address});
        EXPECT_EQ(httpDone, std::vector<std::string>{address});
    }
}

TEST_F(VerifySwitchTest, OfflineSwitchGrantsAtOnceWithoutFetching) {
    GameUtil::isNative = true;
    ConsentProbeSence* menu = open();
    ASSERT_NE(menu, nullptr);
    tap(menu->flow.ageDialogs().age14OrMoreButton());
    tap(menu->flow.consentDialogs().firstOkButton());
    EXPECT_EQ(screenOf(menu->flow), "Menu");
    EXPECT_FALSE(menu->flow.loading().sprite()->isVisible());
    EXPECT_TRUE(GameSetting::get(GameSetting::isUserAgreeYszc));
    EXPECT_EQ(bridged, std::vector<std::string>{"true"});
    EXPECT_TRUE(httpSent.empty());
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(VerifySwitchTest, TheLoadingIndicatorCyclesItsEightPictures) {
    ConsentProbeSence* menu = open();
    ASSERT_NE(menu, nullptr);
    menu->flow.loading().showLoading();
    stage::Sprite* spinner = menu->flow.loading().sprite();
    std::vector<std::string> seen;
    for (int i = 0; i < 80; ++i) {  // 2 s of frames
        stage::Director::instance().drawFrame(0.025f);
        if (seen.empty() || seen.back() != spinner->getFileName()) seen.push_back(spinner->getFileName());
    }
    // 0.15 s a picture, 1 to 8 and again.
    ASSERT_GE(seen.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(seen[i], "validate_loading" + std::to_string(i % 8 + 1) + ".png") << i;
    }
    menu->flow.loading().hideLoading();
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(spinner->getNumberOfRunningActions(), 0u);
}

// The answer for a menu that has gone: the app ended or the scene was replaced before the
// switch answered, or in between the answer and its queued decision.
TEST_F(VerifySwitchTest, AnAnswerForAMenuThatLeftIsDropped) {
    for (bool beforeAnswer : {true, false}) {
        SCOPED_TRACE(beforeAnswer ? "before the answer" : "between the answer and the decision");
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
        server.serve("0", 200, beforeAnswer ? 300 : 0);
        bridged.clear();
        ConsentProbeSence* menu = open();
        ASSERT_NE(menu, nullptr);
        menu->flow.pad();  // the flow of the menu, on which the answer would act
        tap(menu->flow.ageDialogs().age14OrMoreButton());
        tap(menu->flow.consentDialogs().firstOkButton());
        ASSERT_EQ(screenOf(menu->flow), "Loading");
        if (!beforeAnswer) {
            // The answer runs ("0" read) and leaves its decision queued; the indicator stays
            // until the decision.
            ASSERT_TRUE(stage::HttpClient::instance().waitForAnswers(10));
            stage::MainQueue::instance().runPending();
            ASSERT_TRUE(menu->flow.loading().isShowing());
            ASSERT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
        }
        // The menu leaves: a new scene replaces it and the old one is freed.
        stage::Director::instance().replaceScene(stage::Scene::create());
        frames(3);
        ASSERT_TRUE(stage::HttpClient::instance().waitForAnswers(10));
        frames(3);
        EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc));
        EXPECT_TRUE(bridged.empty());
        EXPECT_EQ(stage::HttpClient::instance().pendingCount(), 0u);
    }
}

}  // namespace
}  // namespace consenttest
