// The hub driven through the headless program: its seven buttons, the two information pages in
// the system browser, each page and back with its transition, and the way back to the menu.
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

struct HubButton {
    int tag;
    // Centre of the button as fractions of the window, fy counting up from the bottom: tag 1 at
    // 0.30, 0.70 lies 240 pixels from the left and 144 from the top of 800 x 480.
    double fx, fy;
    const char* title;
};
// In drawing order: tag 7 comes before tag 6.
const std::vector<HubButton> kHub = {
    {1, 0.30, 0.70, "my_btn_yjfk"},     {2, 0.30, 0.53, "my_btn_xxzx"},    {3, 0.30, 0.36, "my_btn_xxgz"},
    {4, 0.30, 0.19, "my_btn_grxxqd"},   {5, 0.70, 0.70, "my_btn_sdkgxqd"}, {7, 0.70, 0.53, "my_btn_grxxtsjb"},
    {6, 0.70, 0.36, "my_btn_chtyyszc"},
};

// Finds the button by tag, as the table is not sorted by it. An unknown tag records a failure and
// gives an empty step, so the script still runs without that tap.
std::string tapButton(int tag) {
    for (const HubButton& b : kHub)
        if (b.tag == tag) return "tap " + at(b.fx, b.fy, kW, kH) + "\n";
    ADD_FAILURE() << "no hub button " << tag;
    return "";
}

TEST(HubRun, SevenButtonsInTableOrderWithTheirTitles) {
    testsupport::TestEngine engine_;
    BackendSession session;
    ASSERT_EQ(session.run(tavrelrun::openWait() + "tree " + session.out("hub.json") + "\n", kW, kH, "MySence"), 0)
        << session.errors();
    const Json tree = session.json("hub.json");
    const Json& hub = accountrun::layer(tree, "MySence");
    const auto buttons = tavrelrun::childrenOfKind(hub, "button");
    // The loop pairs buttons with table rows by index, so the counts must agree first.
    ASSERT_EQ(buttons.size(), kHub.size());
    for (size_t i = 0; i < kHub.size(); ++i) {
        SCOPED_TRACE(kHub[i].title);
        const Json& b = *buttons[i];
        EXPECT_EQ(static_cast<int>(b["tag"].num), kHub[i].tag);
        EXPECT_TRUE(b["visible"].b);
        EXPECT_EQ(b["text"].str, accountrun::text(kHub[i].title));
        EXPECT_EQ(b["picture"].str, "my_btn_bg.png");
        const auto box = tavrelrun::boxOf(b);
        EXPECT_NEAR(box.cx(), kHub[i].fx * kW, 1.0);
        EXPECT_NEAR(box.cy(), (1 - kHub[i].fy) * kH, 1.0);
        // Comparing with the earlier buttons alone covers each pair once, 21 pairs for the seven.
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(accountrun::overlap(box, tavrelrun::boxOf(*buttons[j])));
    }
    const auto sprites = tavrelrun::childrenOfKind(hub, "sprite");
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ((*sprites[0])["picture"].str, "my_bg.png");
    EXPECT_EQ((*sprites[1])["picture"].str, "btn_fallback4.png");
    EXPECT_NEAR(tavrelrun::boxOf(*sprites[1]).cx(), 0.93 * kW, 1.0);
    // 0.10 from the top is the same place as the 0.90 from the bottom at which the tests tap the
    // back picture.
    EXPECT_NEAR(tavrelrun::boxOf(*sprites[1]).cy(), 0.10 * kH, 1.0);
}

TEST(HubRun, InformationPagesOpenInTheBrowserAndTheHubStays) {
    BackendSession session;
    std::string script = tavrelrun::openWait() + tapButton(5) + "wait 1.5\n" + tapButton(7) + "wait 1.5\n";
    // A press released outside its button does nothing.
    script += "down " + at(0.30, 0.70, kW, kH) + "\nmove " + at(0.5, 0.95, kW, kH) + "\nup " + at(0.5, 0.95, kW, kH) +
              "\nwait 1.5\ntree " + session.out("hub.json") + "\n";
    ASSERT_EQ(session.run(script, kW, kH, "MySence"), 0) << session.errors();

    std::vector<std::string> urls;
    for (const auto& e : session.events())
        if (e.event == "url") urls.push_back(e.fields["address"].str);
    // Comparing whole lists also fails on a missing, repeated or swapped page.
    EXPECT_EQ(urls, (std::vector<std::string>{
                        "https://static.test.example/html/sdk_collect/sdk_collect_info_stagekit_gromore_csj.html",
                        "https://static.test.example/html/grxx_tsjb/grxx_tsjb.html"}));
    EXPECT_EQ(session.sounds().size(), 2u);  // the two presses; the cancelled one is silent
    EXPECT_EQ(session.scenes().back(), "MySence");
    // One entry to the hub in the whole run: opening a page in the browser neither left it nor
    // loaded it again.
    EXPECT_EQ(session.times("scene", "class", "MySence").size(), 1u);
    const Json tree = session.json("hub.json");
    EXPECT_TRUE(accountrun::ofKind(tree, "web_view").empty());
}

TEST(HubRun, EachPageAndBackWithItsTransition) {
    struct Visit {
        int tag;
        const char* page;
        bool flipBack;  // the personal information list flips back, the others fade
    };
    // Tags 5 and 7 are left out because they open the browser and change no scene. The order here
    // fixes the indexes into scenes, changes and clicks below.
    const std::vector<Visit> visits = {
        {1, "CommentSence", false},      {2, "DelAccountSence", false}, {3, "AccountUpdateSence", false},
        {4, "MyCollectInfoSence", true}, {6, "CheHuiYszcSence", false},
    };
    // One session serves all the visits: each starts from the hub that the one before returned to,
    // so a page that fails to go back upsets those that follow.
    BackendSession session;
    std::string script = tavrelrun::openWait();
    for (const Visit& v : visits) {
        script += tapButton(v.tag) + "wait 0.25\nshot " + session.out(std::string(v.page) + "-in.png") + "\nwait 1.5\n";
        script += "key back\nwait 0.25\nshot " + session.out(std::string(v.page) + "-out.png") + "\nwait 1.5\n";
    }
    // The back picture leads to the menu with a flip.
    script += "tap " + at(0.93, 0.90, kW, kH) + "\nwait 0.25\nshot " + session.out("menu-in.png") + "\nwait 1.5\n";
    ASSERT_EQ(session.run(script, kW, kH, "MySence"), 0) << session.errors();

    const auto scenes = session.scenes();
    const auto clicks = session.times("sound", "file", "ef_btn.mp3");
    // Each visit clicks twice, for the button and for the back key, and the back picture adds one:
    // 11 for five visits.
    ASSERT_EQ(clicks.size(), 2 * visits.size() + 1);
    // scenes: loading, menu (handed over), hub, then page / hub pairs, then the menu.
    ASSERT_EQ(scenes.size(), 3 + 2 * visits.size() + 1);
    // The times of all scene events, in the order of scenes, so that one index serves both.
    std::vector<double> changes;
    for (const auto& e : session.events())
        if (e.event == "scene") changes.push_back(e.t);
    for (size_t i = 0; i < visits.size(); ++i) {
        SCOPED_TRACE(visits[i].page);
        // The first three scenes are the way to the hub. For the second visit, i = 1, the page is
        // at 5 and the hub at 6, entered by click 2 and left by click 3.
        EXPECT_EQ(scenes[3 + 2 * i], visits[i].page);
        EXPECT_EQ(scenes[4 + 2 * i], "MySence");
        EXPECT_NEAR(changes[3 + 2 * i] - clicks[2 * i], 1.0, 0.06);
        EXPECT_NEAR(changes[4 + 2 * i] - clicks[2 * i + 1], 1.0, 0.06);
        // A quarter into a flip the window's edge is black; a fade darkens the whole picture.
        const auto in = accountrun::pixel(session.out(std::string(visits[i].page) + "-in.png"), 2, kH / 2);
        const auto out = accountrun::pixel(session.out(std::string(visits[i].page) + "-out.png"), 2, kH / 2);
        // A negative red is no colour, so it stops the test before isBlack can judge it.
        ASSERT_GE(in.r, 0);
        ASSERT_GE(out.r, 0);
        EXPECT_FALSE(accountrun::isBlack(in));
        EXPECT_EQ(accountrun::isBlack(out), visits[i].flipBack);
    }
    EXPECT_EQ(scenes.back(), "MenuSence");
    EXPECT_NEAR(changes.back() - clicks.back(), 1.0, 0.06);
    EXPECT_TRUE(accountrun::isBlack(accountrun::pixel(session.out("menu-in.png"), 2, kH / 2)));
}

}  // namespace
