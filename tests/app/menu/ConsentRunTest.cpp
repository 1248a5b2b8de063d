// The consent flow as a user meets it: the real program, headless, from a fresh launch, with
// the switch file on a real HTTPS host on 127.0.0.1.
#include <string>
#include <vector>

#include "tests/app/menu/ConsentRunSupport.h"

namespace consentrun {
namespace {

TEST_F(ConsentRun, FreshInstallAsksTheAgeThenConsentIsGivenAndKept) {
    server.serve("0");
    ASSERT_EQ(launch(tavrelrun::openWait() + tree("age.json") + tap(kAge14More) + tree("first.json") + tap(kFirstOk) +
                     "frames 1\n" + tree("after.json") + settings("s.json") + tap(kStart) + "wait 1.5\n"),
              0)
        << session->errors();
    EXPECT_EQ(screen("age.json"), "AgeDialog");
    EXPECT_EQ(screen("first.json"), "FirstStart");
    EXPECT_EQ(screen("after.json"), "Menu");
    const Json s = session->json("s.json");
    EXPECT_TRUE(s["isUserAgreeYszc"].b);
    EXPECT_FALSE(s["isBaseMode"].b);
    EXPECT_TRUE(s["age14more"].b);
    EXPECT_EQ(bridged(), std::vector<std::string>{"true"});
    // One GET of the switch file and its answer.
    auto sent = events("http");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->fields["method"].str, "GET");
    EXPECT_EQ(sent[0]->fields["address"].str, switchAddress());
    auto done = events("http_done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0]->fields["ok"].b);
    EXPECT_EQ(done[0]->fields["status"].num, 200);
    EXPECT_EQ(server.requests(), 1);
    // The menu is free: start leads to the mode list.
    EXPECT_EQ(session->scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "GateSence"}));

    // The next launch asks nothing and fetches nothing.
    ASSERT_EQ(launch(tavrelrun::openWait() + tree("next.json")), 0) << session->errors();
    EXPECT_EQ(screen("next.json"), "Menu");
    EXPECT_TRUE(bridged().empty());
    EXPECT_TRUE(events("http").empty());
}

TEST_F(ConsentRun, AParentUnlocksThePadWithAnyCodeOfTheSum) {
    server.serve("1");
    // Under 14, the parent goes on, OK: the switch "1" asks for the pad.
    auto toPad = [this] {
        return tavrelrun::openWait() + tap(kUnder14) + tree("parent.json") + tap(kParentYes) + tap(kFirstOk) +
               "frames 1\n" + tree("pad.json");
    };
    // A blinking mark is hidden for the first half of each 0.5 s blink: the trees of the marks
    // are taken 0.3 s into the blink.
    ASSERT_EQ(launch(toPad() +
                     // A wrong sum (21): the wrong mark blinks, then the boxes are empty.
                     code("123456") + "wait 0.3\n" + tree("wrong.json") + tap(padNumber(7)) + tree("seventh.json") +
                     "wait 1.2\n" + tree("emptied.json") +
                     // Clear during the blink empties at once.
                     // and what is typed after the clear stays when the blink ends.
                     code("111111") + "wait 0.5\n" + tap(kPadClear) + tree("cleared.json") + code("38") + "wait 1.2\n" +
                     tree("kept.json") +
                     // Close goes back to the first-start dialog; OK again gives an empty pad.
                     tap(kPadClose) + tree("closed.json") + tap(kFirstOk) + "frames 1\n" + tree("again.json") +
                     // The right sum, in this order.
                     code("381546") + "wait 0.3\n" + tree("right.json") + settings("right.json.s") + "wait 1.3\n" +
                     tree("done.json")),
              0)
        << session->errors();
    EXPECT_EQ(screen("parent.json"), "ParentNotice");
    EXPECT_EQ(screen("pad.json"), "Pad");
    EXPECT_EQ(padBoxes(session->json("pad.json")), "______");
    EXPECT_EQ(padBoxes(session->json("wrong.json")), "123456");
    EXPECT_TRUE(showsPicture(session->json("wrong.json"), "validate_wrong.png"));
    EXPECT_EQ(padBoxes(session->json("seventh.json")), "123456");
    EXPECT_EQ(padBoxes(session->json("emptied.json")), "______");
    EXPECT_FALSE(showsPicture(session->json("emptied.json"), "validate_wrong.png"));
    EXPECT_FALSE(showsPicture(session->json("emptied.json"), "validate_right.png"));
    EXPECT_EQ(screen("emptied.json"), "Pad");
    EXPECT_EQ(padBoxes(session->json("cleared.json")), "______");
    EXPECT_EQ(padBoxes(session->json("kept.json")), "38____");
    EXPECT_FALSE(showsPicture(session->json("kept.json"), "validate_wrong.png"));
    EXPECT_EQ(screen("closed.json"), "FirstStart");
    EXPECT_EQ(screen("again.json"), "Pad");
    EXPECT_EQ(padBoxes(session->json("again.json")), "______");
    EXPECT_EQ(padBoxes(session->json("right.json")), "381546");
    EXPECT_TRUE(showsPicture(session->json("right.json"), "validate_right.png"));
    EXPECT_TRUE(session->json("right.json.s")["isUserAgreeYszc"].b);
    EXPECT_FALSE(session->json("right.json.s")["age14more"].b);
    EXPECT_EQ(screen("done.json"), "Menu");
    EXPECT_EQ(sounds("ef_wrong2.mp3"), 2);  // 123456 and 111111
    EXPECT_EQ(sounds("ef_right.mp3"), 1);
    EXPECT_EQ(bridged(), std::vector<std::string>{"true"});
    EXPECT_EQ(server.requests(), 2);

    // Another install, another code with the same sum.
    freshInstall();
    ASSERT_EQ(launch(toPad() + code("999000") + settings("s.json")), 0) << session->errors();
    EXPECT_TRUE(session->json("s.json")["isUserAgreeYszc"].b);
    EXPECT_EQ(sounds("ef_right.mp3"), 1);
}

// What follows OK for each switch file, or for a host that does not serve it.
TEST_F(ConsentRun, TheSwitchFileOrItsAbsenceDecides) {
    switchserver::SilentPort silent;
    ASSERT_TRUE(silent.ok());
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string host;  // "" the switch host
        bool pad;
        bool ok;  // the http_done answer
        int statusSeen;
    };
    const Case cases[] = {
        {"2: the pad for everyone", "2", 200, "", true, true, 200},
        {"2 and a line break", "2\n", 200, "", false, true, 200},
        {"empty file", "", 200, "", false, true, 200},
        {"missing file", "2", 404, "", false, false, 404},
        {"refused port", "", 200, switchserver::refusedHost(), false, false, 0},
        // The client's own time-outs end the wait.
        {"silent host", "", 200, silent.host(), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshInstall();
        server.serve(c.body, c.status);
        ASSERT_EQ(launch(tavrelrun::openWait() + tap(kAge14More) + tap(kFirstOk) + "frames 1\n" + tree("t.json") +
                             settings("s.json"),
                         800, 480, c.host),
                  0)
            << session->errors();
        EXPECT_EQ(screen("t.json"), c.pad ? "Pad" : "Menu");
        EXPECT_EQ(session->json("s.json")["isUserAgreeYszc"].b, !c.pad);
        EXPECT_EQ(bridged(), c.pad ? std::vector<std::string>{} : std::vector<std::string>{"true"});
        auto sent = events("http");
        auto done = events("http_done");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(sent[0]->fields["address"].str, switchAddress(c.host));
        EXPECT_EQ(done[0]->fields["address"].str, switchAddress(c.host));
        EXPECT_EQ(done[0]->fields["ok"].b, c.ok);
        EXPECT_EQ(done[0]->fields["status"].num, c.statusSeen);
        // The answer came one frame after the request (the runner waits for it).
        EXPECT_NEAR(done[0]->t - sent[0]->t, 0.025, 1e-6);
    }
}

TEST_F(ConsentRun, BasicModeHidesTheHubAndItsNoticeShowsOncePerRun) {
    ASSERT_EQ(launch(tavrelrun::openWait() + tap(kAge14More) + tap(kFirstCancel) + tree("second.json") +
                     tap(kSecondBase) + tree("basic.json") + settings("s.json") +
                     // Out to the mode list and back: the menu is built again, without the notice.
                     tap(kStart) + "wait 1.5\nkey back\nwait 1.5\n" + tree("back.json")),
              0)
        << session->errors();
    EXPECT_EQ(screen("second.json"), "SecondStart");
    const Json basic = session->json("basic.json");
    EXPECT_EQ(screenOf(basic), "Menu");
    EXPECT_FALSE(showsPicture(basic, "my_menu_btn.png"));
    EXPECT_TRUE(showsPicture(basic, "btn_start1.png"));
    EXPECT_TRUE(session->json("s.json")["isBaseMode"].b);
    EXPECT_FALSE(session->json("s.json")["isUserAgreeYszc"].b);
    EXPECT_EQ(bridged(), std::vector<std::string>{"false"});
    EXPECT_EQ(session->scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "GateSence", "MenuSence"}));
    EXPECT_EQ(screen("back.json"), "Menu");
    EXPECT_FALSE(showsPicture(session->json("back.json"), "my_menu_btn.png"));

    // A new run shows the notice once; "show privacy" leads to the first-start dialog, whose OK
    // brings the hub button back.
    server.serve("0");
    ASSERT_EQ(launch(tavrelrun::openWait() + tree("notice.json") + tap(kNoticeShowPrivacy) + tree("first.json") +
                     tap(kFirstOk) + "frames 1\n" + tree("ok.json") + settings("s2.json")),
              0)
        << session->errors();
    EXPECT_EQ(screen("notice.json"), "BasicNotice");
    EXPECT_FALSE(showsPicture(session->json("notice.json"), "my_menu_btn.png"));
    EXPECT_EQ(screen("first.json"), "FirstStart");
    EXPECT_EQ(screen("ok.json"), "Menu");
    EXPECT_TRUE(showsPicture(session->json("ok.json"), "my_menu_btn.png"));
    EXPECT_FALSE(session->json("s2.json")["isBaseMode"].b);
    EXPECT_TRUE(session->json("s2.json")["isUserAgreeYszc"].b);

    // The use button simply leaves the notice.
    freshInstall();
    session->seedSettings([] { GameSetting::set(GameSetting::isBaseMode, true); });
    ASSERT_EQ(launch(tavrelrun::openWait() + tap(kNoticeUse) + tree("used.json")), 0) << session->errors();
    EXPECT_EQ(screen("used.json"), "Menu");
}

TEST_F(ConsentRun, RefusingEndsTheProgramAFifthOfASecondLater) {
    struct Case {
        const char* name;
        std::vector<Spot> taps;
        std::string during;  // the screen in the 0.2 s before the end
        bool onRelease;      // the last button acts when the finger lifts (a widget button)
    };
    const Case cases[] = {
        {"second-start exit", {kAge14More, kFirstCancel, kSecondExit}, "Menu", false},
        {"parent notice exit", {kUnder14, kParentExit}, "ParentNotice", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshInstall();
        std::string script = tavrelrun::openWait();
        for (Spot s : c.taps) script += tap(s);
        // Taps in the moment before the end start nothing: not the mode list, not a dialog.
        script += settings("s.json") + tree("t.json") + tap(kStart) + tap(kShortcut) + tap(kParentYes) +
                  tree("t2.json") + "wait 1\n" + tree("never.json");
        ASSERT_EQ(launch(script), 0) << session->errors();
        EXPECT_EQ(screen("t.json"), c.during);
        EXPECT_EQ(screen("t2.json"), c.during);
        EXPECT_NE(tavrelrun::layerOf(session->json("t2.json"), "MenuSence"), nullptr);
        EXPECT_EQ(tavrelrun::layerOf(session->json("t2.json"), "GateSence"), nullptr);
        const Json s = session->json("s.json");
        EXPECT_FALSE(s["isUserAgreeYszc"].b);
        EXPECT_FALSE(s["isBaseMode"].b);
        EXPECT_EQ(bridged(), std::vector<std::string>{"false"});
        auto exits = events("exit");
        ASSERT_EQ(exits.size(), 1u);
        // A tap is a touch down, one frame (0.025 s) and the touch up; the exit button acted at
        // the last tap's down (or up), and the program ended 0.2 s later.
        const double acted = tavrelrun::kOpenSeconds + 0.025 * double(c.taps.size() - (c.onRelease ? 0 : 1));
        EXPECT_NEAR(exits[0]->t - acted, 0.2, 0.001);
        // The run ended there: the last tree was never written.
        EXPECT_FALSE(std::filesystem::exists(session->out("never.json")));
    }
}

// The switch's answer and the decision it leads to are frames apart; a tap between them belongs to
// the loading indicator, not to the menu.
TEST_F(ConsentRun, TapsBetweenTheSwitchAnswerAndItsDecisionReachNothing) {
    server.serve("2");
    ASSERT_EQ(launch(tavrelrun::openWait() + tap(kAge14More) + tap(kFirstOk) + tap(kShortcut) + "frames 2\n" +
                     tree("t.json") + code("381546") + settings("s.json") + "wait 2\n" + tree("done.json")),
              0)
        << session->errors();
    EXPECT_EQ(screen("t.json"), "Pad");
    EXPECT_EQ(tavrelrun::layerOf(session->json("t.json"), "GateSence"), nullptr);
    // The pad takes its digits.
    EXPECT_TRUE(session->json("s.json")["isUserAgreeYszc"].b);
    EXPECT_EQ(screen("done.json"), "Menu");
    EXPECT_EQ(session->scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence"}));
}

TEST_F(ConsentRun, AStoredUseCountCountsAsConsent) {
    session->seedSettings([] { GameSetting::set(GameSetting::appUseTimeNew, 5); });
    ASSERT_EQ(launch(tavrelrun::openWait() + tree("t.json") + settings("s.json")), 0) << session->errors();
    EXPECT_EQ(screen("t.json"), "Menu");
    const Json s = session->json("s.json");
    EXPECT_EQ(s["appUseTime_new"].num, 0);
    EXPECT_TRUE(s["isUserAgreeYszc"].b);
    EXPECT_EQ(bridged(), std::vector<std::string>{"true"});
    EXPECT_TRUE(events("http").empty());
}

TEST_F(ConsentRun, TapsAndTheBackKeyUnderADialogReachNothing) {
    server.serve("0");
    const std::string behind = tap(kStart) + tap(kHub) + tap(kShortcut) + "key back\nframes 1\n";
    ASSERT_EQ(launch(tavrelrun::openWait() + behind + tree("age.json") + tap(kAge14More) + behind + tree("first.json") +
                     // The links open the remote pages and leave the dialog.
                     tap(kPrivacyLink) + tap(kAgreementLink) + tap(kChildrenLink) + tree("links.json") + tap(kFirstOk) +
                     "frames 1\nkey back\nframes 1\n" + tree("never.json")),
              0)
        << session->errors();
    EXPECT_EQ(screen("age.json"), "AgeDialog");
    EXPECT_EQ(screen("first.json"), "FirstStart");
    EXPECT_EQ(screen("links.json"), "FirstStart");
    std::vector<std::string> urls;
    for (const auto* e : events("url")) urls.push_back(e->fields["address"].str);
    const std::string host = "https://" + server.host();
    EXPECT_EQ(urls, (std::vector<std::string>{host + "/html/yszc/yszc_ovanteri_v11_2.html",
                                              host + "/html/yhxy/yhxy_ovanteri.html",
                                              host + "/html/yszc/etyszc_ovanteri.html"}));
    EXPECT_EQ(session->scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence"}));
    // Only the 14-or-older tap, the three links and OK clicked; then the free menu's back key
    // ended the run.
    EXPECT_EQ(sounds("ef_btn.mp3"), 5);
    EXPECT_EQ(events("exit").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(session->out("never.json")));
}

}  // namespace
}  // namespace consentrun
