// The mode list and the colour screen driven through the headless program: the item the list is
// centred on, choosing a mode, the back picture, and the colour screen's choices, panel and
// close button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"

namespace {

using tavrelrun::at;
using tavrelrun::boxOf;
using tavrelrun::Json;
using tavrelrun::Session;

struct WindowSize {
    int w, h;
};
std::string sizeName(const WindowSize& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The list and its three items (item boxes in order).
struct Gate {
    bool found = false;
    tavrelrun::Box list;
    std::vector<tavrelrun::Box> items;
};

Gate gateOf(const Json& tree) {
    Gate g;
    const Json* layer = tavrelrun::layerOf(tree, "GateSence");
    if (layer == nullptr) return g;
    auto lists = tavrelrun::childrenOfKind(*layer, "list_view");
    if (lists.size() != 1) return g;
    g.list = boxOf(*lists[0]);
    auto inner = tavrelrun::childrenOfKind(*lists[0], "layout");
    if (inner.size() != 1) return g;
    for (const Json* item : tavrelrun::childrenOfKind(*inner[0], "layout")) g.items.push_back(boxOf(*item));
    g.found = g.items.size() == 3;
    return g;
}

// The colour screen: background picture, panel, close button and colour buttons.
struct Colour {
    bool found = false;
    std::string background;
    bool panelVisible = false;
    bool closeVisible = false;
    std::vector<std::string> pictures;  // colour button i - 1
};

Colour colourOf(const Json& tree) {
    Colour c;
    const Json* layer = tavrelrun::layerOf(tree, "Game610GameSence3");
    if (layer == nullptr) return c;
    auto sprites = tavrelrun::childrenOfKind(*layer, "sprite");
    auto buttons = tavrelrun::childrenOfKind(*layer, "button");
    auto panels = tavrelrun::childrenOfKind(*layer, "layout");
    if (sprites.size() != 1 || buttons.size() != 1 || panels.size() != 1) return c;
    c.background = (*sprites[0])["picture"].str;
    c.closeVisible = (*buttons[0])["visible"].b;
    c.panelVisible = (*panels[0])["visible"].b;
    for (const Json* b : tavrelrun::childrenOfKind(*panels[0], "button")) c.pictures.push_back((*b)["picture"].str);
    c.found = c.pictures.size() == 10;
    return c;
}

std::vector<std::string> marked(int chosen) {
    std::vector<std::string> out;
    for (int i = 1; i <= 10; ++i)
        out.push_back("game610_btn_color" + std::to_string(i) + (i == chosen ? "_select.png" : ".png"));
    return out;
}

// Colour button i on the colour screen (fractions of the design space).
double colourX(int i) { return i % 2 == 1 ? 0.15 : 0.25; }
double colourY(int i) { return (80.0 - 15.0 * ((i - 1) / 2)) / 100.0; }

class ModesRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }
    std::string tap(double fx, double fy, WindowSize s) { return "tap " + at(fx, fy, s.w, s.h) + "\n"; }
    std::string tapAt(const tavrelrun::Box& b) {
        std::ostringstream o;
        o << "tap " << b.cx() << " " << b.cy() << "\n";
        return o.str();
    }
    std::string tree(const std::string& f) { return "tree " + session.out(f) + "\n"; }
    std::string settings(const std::string& f) { return "settings " + session.out(f) + "\n"; }
    Session session;
};

// ---- Mode list ----------------------------------------------------------------------------------

class GateRun : public ModesRun, public ::testing::WithParamInterface<WindowSize> {};

// A fresh install centres item 1 (past the row's start: the list bounces back on the first drag).
// Choosing item 3 stores it before the colour screen opens (fade of 1.0 s); back from there
// reopens the list centred on item 3.
TEST_P(GateRun, CentresTheLastChosenItem) {
    const WindowSize s = GetParam();
    const double unit = s.w / 800.0;
    // A drag brings the row back within its ends (it fits the list, so it starts at the left),
    // then item 3 is chosen where the dragged tree shows it.
    std::ostringstream drag;
    drag << "swipe " << 0.8 * s.w << " " << 0.7 * s.h << " " << 0.5 * s.w << " " << 0.7 * s.h << " 0.3\nwait 1\n";
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("fresh.json") + drag.str() + tree("dragged.json"), s.w, s.h,
                          "GateSence"),
              0)
        << session.errors();
    const Gate fresh = gateOf(session.json("fresh.json"));
    ASSERT_TRUE(fresh.found);
    EXPECT_NEAR(fresh.items[0].cx(), fresh.list.cx(), 0.5);
    EXPECT_NEAR(fresh.items[0].cy(), fresh.list.cy(), 0.5);
    // 360 x 420 pictures at 0.65 in the design space, 10 apart.
    EXPECT_NEAR(fresh.items[1].cx() - fresh.items[0].cx(), (360 * 0.65 + 10) * unit, 0.5);
    const Gate dragged = gateOf(session.json("dragged.json"));
    ASSERT_TRUE(dragged.found);
    EXPECT_NEAR(dragged.items[0].x, dragged.list.x, 0.5);
    EXPECT_TRUE(session.sounds().empty());

    ASSERT_EQ(session.run(tavrelrun::openWait() + drag.str() + tapAt(dragged.items[2]) + settings("chosen.json") +
                              "wait 1.5\nkey back\nwait 1.5\n" + tree("back.json"),
                          s.w, s.h, "GateSence"),
              0)
        << session.errors();
    EXPECT_EQ(session.json("chosen.json")["savedItemNo"].num, 3);
    auto opened = session.times("scene", "class", "Game610GameSence3");
    ASSERT_EQ(opened.size(), 1u);
    const double chose = session.times("sound", "file", "ef_btn.mp3").at(0);
    EXPECT_NEAR(opened[0] - chose, 1.0, 0.06);
    EXPECT_EQ(session.scenes().back(), "GateSence");
    const Gate back = gateOf(session.json("back.json"));
    ASSERT_TRUE(back.found);
    EXPECT_NEAR(back.items[2].cx(), back.list.cx(), 0.5);
    EXPECT_NEAR(back.items[2].cy(), back.list.cy(), 0.5);
}

// The back picture: a touch that starts on it and ends outside does nothing; a tap on it returns
// to the menu after a fade of 1.0 s.
TEST_P(GateRun, BackPicture) {
    const WindowSize s = GetParam();
    const std::string onBack = at(0.93, 0.90, s.w, s.h), outside = at(0.70, 0.90, s.w, s.h);
    ASSERT_EQ(session.run(tavrelrun::openWait() + "down " + onBack + "\nframes 2\nmove " + outside + "\nup " + outside +
                              "\nwait 1.5\n" + tree("still.json") + "tap " + onBack + "\nwait 1.5\n",
                          s.w, s.h, "GateSence"),
              0)
        << session.errors();
    EXPECT_TRUE(gateOf(session.json("still.json")).found);
    // One click, the tap's (the touch that ended outside made none), after the tree.
    EXPECT_EQ(session.sounds(), std::vector<std::string>{"ef_btn.mp3"});
    const double tapped = session.times("sound", "file", "ef_btn.mp3").at(0);
    EXPECT_GT(tapped, tavrelrun::kOpenSeconds + 1.5);
    auto menu = session.times("scene", "class", "MenuSence");
    ASSERT_EQ(menu.size(), 2u);  // the loading screen's hand-over, then the back picture's
    EXPECT_NEAR(menu[1] - tapped, 1.0, 0.06);
    EXPECT_EQ(session.scenes().back(), "MenuSence");
}

INSTANTIATE_TEST_SUITE_P(Windows, GateRun, ::testing::Values(WindowSize{800, 480}, WindowSize{2400, 1080}),
                         [](const auto& test) { return sizeName(test.param); });

// The back key returns to the menu after the same fade (the window's size plays no part).
TEST_F(ModesRun, BackKeyOnTheModeListReturnsToTheMenu) {
    const WindowSize s{800, 480};
    ASSERT_EQ(session.run(tavrelrun::openWait() + "key back\nwait 1.5\n", s.w, s.h, "GateSence"), 0)
        << session.errors();
    EXPECT_EQ(session.scenes().back(), "MenuSence");
    EXPECT_EQ(session.sounds(), std::vector<std::string>{"ef_btn.mp3"});
    auto menu = session.times("scene", "class", "MenuSence");
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_NEAR(menu[1] - session.times("sound", "file", "ef_btn.mp3").at(0), 1.0, 0.06);
}

// ---- Colour screen ------------------------------------------------------------------------------

class ColourRun : public ModesRun {};

// Fresh: background 10, button 10 marked, panel shown. A colour hides the panel and keeps the
// close button; close shows the panel; the chosen colour again hides it with the click sound;
// close with the panel shown leaves for the mode list. The choices do not depend on the window's
// size (the screen's layout at each size is in the layout tables): the design size.
TEST_F(ColourRun, ChoosingHidingAndClosing) {
    const WindowSize s{800, 480};
    ASSERT_EQ(
        session.run(tavrelrun::openWait() + tree("fresh.json") + tap(colourX(3), colourY(3), s) + tree("chosen.json") +
                        settings("chosen-settings.json") + tap(colourX(3), colourY(3), s) + tree("hidden-tap.json") +
                        tap(0.90, 0.50, s) + tree("closed.json") + tap(colourX(3), colourY(3), s) + tree("again.json") +
                        tap(0.90, 0.50, s) + tap(0.90, 0.50, s) + "wait 1.5\n",
                    s.w, s.h, "Game610GameSence3"),
        0)
        << session.errors();
    const Colour fresh = colourOf(session.json("fresh.json"));
    ASSERT_TRUE(fresh.found);
    EXPECT_EQ(fresh.background, "game610_bg10.png");
    EXPECT_EQ(fresh.pictures, marked(10));
    EXPECT_TRUE(fresh.panelVisible);
    EXPECT_TRUE(fresh.closeVisible);

    const Colour chosen = colourOf(session.json("chosen.json"));
    ASSERT_TRUE(chosen.found);
    EXPECT_EQ(chosen.background, "game610_bg3.png");
    EXPECT_EQ(chosen.pictures, marked(3));
    EXPECT_FALSE(chosen.panelVisible);
    EXPECT_TRUE(chosen.closeVisible);
    EXPECT_EQ(session.json("chosen-settings.json")["userSelectdBgColorIndex3"].num, 3);
    // A colour's place while the panel is hidden: nothing.
    EXPECT_FALSE(colourOf(session.json("hidden-tap.json")).panelVisible);
    EXPECT_TRUE(colourOf(session.json("closed.json")).panelVisible);
    const Colour again = colourOf(session.json("again.json"));
    EXPECT_FALSE(again.panelVisible);
    EXPECT_EQ(again.background, "game610_bg3.png");
    // Colour, close, the same colour, close (shows), close (leaves): click sounds only.
    EXPECT_EQ(session.sounds(), std::vector<std::string>(5, "ef_btn.mp3"));
    EXPECT_EQ(session.scenes().back(), "GateSence");
}

// The scrolling text screen's background and the colour screen's are stored apart.
TEST_F(ModesRun, BackgroundsOfTheTwoScreensAreIndependent) {
    const WindowSize s{800, 480};
    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(colourX(4), colourY(4), s), s.w, s.h, "Game610GameSence3"), 0)
        << session.errors();
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("scroll.json") + tap((5.0 * 2 + 14.0) / 100.0, 0.32, s) +
                              settings("settings.json"),
                          s.w, s.h, "Game610GameSence"),
              0)
        << session.errors();
    Json scroll = session.json("scroll.json");
    const Json* layer = tavrelrun::layerOf(scroll, "Game610GameSence");
    ASSERT_NE(layer, nullptr);
    auto sprites = tavrelrun::childrenOfKind(*layer, "sprite");
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ((*sprites[0])["picture"].str, "game610_bg9.png");
    Json stored = session.json("settings.json");
    EXPECT_EQ(stored["userSelectdBgColorIndex"].num, 2);
    EXPECT_EQ(stored["userSelectdBgColorIndex3"].num, 4);

    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("colour.json"), s.w, s.h, "Game610GameSence3"), 0)
        << session.errors();
    const Colour colour = colourOf(session.json("colour.json"));
    ASSERT_TRUE(colour.found);
    EXPECT_EQ(colour.background, "game610_bg4.png");
    EXPECT_EQ(colour.pictures, marked(4));
}

}  // namespace
