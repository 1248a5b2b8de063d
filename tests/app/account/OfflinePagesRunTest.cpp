// The hub and its pages with offline pages on (--offline-pages), driven through the headless
// program from a fresh launch: the menu's hub button, the hub without its feedback button, the
// offline pages, the hub's own web page popup and a withdrawal that sends nothing.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/account/AccountRun.h"

namespace {

using accountrun::at;
using accountrun::BackendSession;
using accountrun::Json;

constexpr int kW = 800, kH = 480;

// The menu's hub button.
std::string tapMenuHub(int w = kW, int h = kH) { return "tap " + at(0.05, 0.30, w, h) + "\n"; }

TEST(MenuHubRun, TheMenuFadesToTheHubAndTheHubFlipsBack) {
    testsupport::TestEngine engine_;
    BackendSession session;
    accountrun::seed(session, {{"isUserAgreeYszc", true}});
    // Each shot comes 0.25 s after its tap, within the 1.0 s change, and the wait of 1.5 lets that
    // change end before the next step.
    std::string script = tavrelrun::openWait() + tapMenuHub() + "wait 0.25\nshot " + session.out("in.png") +
                         "\nwait 1.5\ntap " + at(0.93, 0.90, kW, kH) + "\nwait 0.25\nshot " + session.out("out.png") +
                         "\nwait 1.5\n";
    ASSERT_EQ(session.run(script, kW, kH, ""), 0) << session.errors();
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "MySence", "MenuSence"}));
    const auto clicks = session.times("sound", "file", "ef_btn.mp3");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NEAR(session.times("scene", "class", "MySence").at(0) - clicks[0], 1.0, 0.06);
    // The menu is entered twice, at launch and from the hub, so the second time is the one that
    // belongs to the second click.
    EXPECT_NEAR(session.times("scene", "class", "MenuSence").at(1) - clicks[1], 1.0, 0.06);
    EXPECT_FALSE(accountrun::isBlack(accountrun::pixel(session.out("in.png"), 2, kH / 2)));
    EXPECT_TRUE(accountrun::isBlack(accountrun::pixel(session.out("out.png"), 2, kH / 2)));
}

TEST(OfflinePagesRun, HubWithoutFeedbackAndItsPagesFromTheMenu) {
    testsupport::TestEngine engine_;
    BackendSession session;
    session.addOptions("--offline-pages");
    accountrun::seed(session, {{"isUserAgreeYszc", true}, {"user_comment", "kept"}});
    // The touch points below are those of the offline hub, where the others move up because the
    // feedback button is hidden: 0.30, 0.53 is button 3 here but button 2 in the full hub.
    std::string script = tavrelrun::openWait() + tapMenuHub() + "wait 1.5\ntree " + session.out("hub.json") + "\n";
    // Account update and the personal information list are the offline pages.
    script += "tap " + at(0.30, 0.53, kW, kH) + "\nwait 1.5\ntree " + session.out("update.json") + "\n";
    // Leaves the update page by a tap at the bottom centre, not by the back key used on the two
    // other pages.
    script += "tap " + at(0.5, 0.10, kW, kH) + "\nwait 1.5\n";
    script +=
        "tap " + at(0.30, 0.36, kW, kH) + "\nwait 1.5\ntree " + session.out("list.json") + "\nkey back\nwait 1.5\n";
    script +=
        "tap " + at(0.30, 0.70, kW, kH) + "\nwait 1.5\ntree " + session.out("delete.json") + "\nkey back\nwait 1.5\n";
    ASSERT_EQ(session.run(script, kW, kH, ""), 0) << session.errors();

    const Json hubTree = session.json("hub.json");
    const Json& hub = accountrun::layer(hubTree, "MySence");
    // The feedback button stays in the tree and is merely invisible, so the check is on its
    // visible flag and not on its absence.
    const Json* feedback = accountrun::button(hub, 1);
    ASSERT_NE(feedback, nullptr);
    EXPECT_FALSE((*feedback)["visible"].b);
    // The hub's order moved up by one slot: button 2 takes 0.70 from the hidden 1, button 5 goes
    // from the right column to the free 0.30, 0.19, and 7 and 6 move up behind it.
    const struct {
        int tag;
        double fx, fy;
    } places[] = {{2, 0.30, 0.70}, {3, 0.30, 0.53}, {4, 0.30, 0.36}, {5, 0.30, 0.19}, {7, 0.70, 0.70}, {6, 0.70, 0.53}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.tag);
        const Json* b = accountrun::button(hub, p.tag);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE((*b)["visible"].b);
        EXPECT_NEAR(tavrelrun::boxOf(*b).cx(), p.fx * kW, 1.0);
        EXPECT_NEAR(tavrelrun::boxOf(*b).cy(), (1 - p.fy) * kH, 1.0);
    }

    EXPECT_EQ(session.scenes(),
              (std::vector<std::string>{"LoadingSence", "MenuSence", "MySence", "AccountUpdateNativeSence", "MySence",
                                        "MyCollectInfoNativeSence", "MySence", "DelAccountSence", "MySence"}));
    const Json update = session.json("update.json");
    const Json* ok = accountrun::button(accountrun::layer(update, "AccountUpdateNativeSence"), 1);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE((*ok)["visible"].b);
    const Json list = session.json("list.json");
    auto labels = accountrun::ofKind(accountrun::layer(list, "MyCollectInfoNativeSence"), "label");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ((*labels[1])["text"].str, accountrun::text("grxxqd_content_native"));
    const Json del = session.json("delete.json");
    const Json& page = accountrun::layer(del, "DelAccountSence");
    // With button 1 hidden, button 2 stands in the middle, at 400 of the 800 pixels.
    ASSERT_NE(accountrun::button(page, 1), nullptr);
    EXPECT_FALSE((*accountrun::button(page, 1))["visible"].b);
    EXPECT_NEAR(tavrelrun::boxOf(*accountrun::button(page, 2)).cx(), 0.5 * kW, 1.0);
    auto delLabels = accountrun::ofKind(page, "label");
    ASSERT_FALSE(delLabels.empty());
    EXPECT_EQ((*delLabels[0])["text"].str, accountrun::text("del_acount_content_native"));
    for (const auto& e : session.events()) EXPECT_NE(e.event, "http");
}

// Which page each button opens does not depend on the window's size (the popup's frame at each
// size is checked with the popup): the design size.
TEST(OfflinePagesRun, InformationPagesOpenInTheHubsPopup) {
    const int w = kW, h = kH;
    BackendSession session;
    session.addOptions("--offline-pages");
    std::string script = tavrelrun::openWait() + "tap " + at(0.30, 0.19, w, h) + "\nwait 0.5\ntree " +
                         session.out("sdk.json") + "\nshot " + session.out("popup.png") + "\n";
    // Under the popup the hub's buttons do nothing; its close button closes it.
    script += "tap " + at(0.30, 0.70, w, h) + "\nwait 1.5\n";
    script += "tap " + at(0.88, 0.91, w, h) + "\nwait 0.5\ntree " + session.out("closed.json") + "\n";
    // The popup is opened again and the back key pressed while it is up; the run is expected to
    // end in the menu.
    script +=
        "tap " + at(0.70, 0.70, w, h) + "\nwait 0.5\ntree " + session.out("complaint.json") + "\nkey back\nwait 1.5\n";
    ASSERT_EQ(session.run(script, w, h, "MySence"), 0) << session.errors();
    accountrun::keepShot(session.out("popup.png"), "hub-popup-" + std::to_string(w) + "x" + std::to_string(h) + ".png");

    // Gives the address when there is exactly one web view and a count otherwise, so a closed
    // popup and an unexpected second view both show as text in the comparison: "0 web views", "2
    // web views".
    const auto viewOf = [&](const char* name) {
        const Json tree = session.json(name);
        auto views = accountrun::ofKind(tree, "web_view");
        return views.size() == 1 ? (*views[0])["text"].str : std::to_string(views.size()) + " web views";
    };
    EXPECT_EQ(viewOf("sdk.json"), "file:///android_asset/www/sdk_collect_info_stagekit_gromore_csj.html");
    EXPECT_EQ(viewOf("closed.json"), "0 web views");
    EXPECT_EQ(viewOf("complaint.json"), "file:///android_asset/www/grxx_tsjb.html");
    // The full hub opens these pages in the browser, which logs a url event; here the popup must
    // take its place.
    for (const auto& e : session.events()) EXPECT_NE(e.event, "url");
    EXPECT_EQ(session.times("scene", "class", "DelAccountSence").size(), 0u);
    EXPECT_EQ(session.scenes().back(), "MenuSence");
}

TEST(OfflinePagesRun, WithdrawalSendsNothingButResetsConsentAndTellsTheHost) {
    testsupport::TestEngine engine_;
    BackendSession session;
    session.addOptions("--offline-pages");
    // Both flags start true, so the false values read at the end must come from this run; the
    // stored feedback is there to show that the reset leaves it alone.
    accountrun::seed(session, {{"isUserAgreeYszc", true}, {"isBaseMode", true}, {"user_comment", "kept"}});
    // The first tap withdraws and brings up the panel. The tree and the shot must come before the
    // second tap, as the run goes on to log its exit.
    std::string script = tavrelrun::openWait() + "tap " + at(0.35, 0.10, kW, kH) + "\nwait 0.5\ntree " +
                         session.out("withdrawn.json") + "\nshot " + session.out("withdrawn.png") + "\ntap " +
                         at(0.5, 0.22, kW, kH) + "\nwait 1\n";
    ASSERT_EQ(session.run(script, kW, kH, "CheHuiYszcSence"), 0) << session.errors();
    const Json tree = session.json("withdrawn.json");
    EXPECT_TRUE(accountrun::panelShown(accountrun::layer(tree, "CheHuiYszcSence")));
    auto labels = accountrun::ofKind(accountrun::layer(tree, "CheHuiYszcSence"), "label");
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ((*labels[1])["text"].str, accountrun::text("my_chtyyszc_content_native"));
    // Nothing reached the server and, in the loop below, no http event was logged: the second
    // check also catches a request that went somewhere else.
    EXPECT_TRUE(session.server().received().empty());
    // The host must be told exactly once, with false. Counting also catches a call that never
    // came, which the checks inside the loop would pass over.
    int told = 0;
    for (const auto& e : session.events()) {
        EXPECT_NE(e.event, "http");
        if (e.event == "bridge" && e.fields["method"].str == "isUserAgreeYszc") {
            ++told;
            EXPECT_FALSE(e.fields["arg"].b);
        }
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(session.times("exit", "", "").size(), 1u);
    // Read after run() has returned, so these are the values that outlast the program.
    const auto stored = accountrun::stored(session);
    EXPECT_FALSE(stored.at("isUserAgreeYszc").asBool());
    EXPECT_FALSE(stored.at("isBaseMode").asBool());
    EXPECT_EQ(stored.at("user_comment").asString(), "kept");
}

}  // namespace
