// The scrolling text screen driven through the headless program: the banner's passes over time,
// the option rows, the panel, and saving, checked from node trees, stored settings, the event log
// and the database.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"

namespace {

using tavrelrun::at;
using tavrelrun::boxOf;
using tavrelrun::childrenOfKind;
using tavrelrun::Json;
using tavrelrun::nodeNear;
using tavrelrun::Session;

using namespace tavrelrun::scrollpanel;

std::string defaultContent() {
    stage::TextTable::instance().loadConfigFile("strings.plist");
    return GameSetting::defaultContent();
}

struct WindowSize {
    int w, h;
};

// What one tree says about the screen.
struct Screen {
    Json tree;
    const Json* layer = nullptr;
    const Json* banner = nullptr;
    const Json* panel = nullptr;
    const Json* background = nullptr;
    int w = 0, h = 0;

    Screen(Json t, int width, int height) : tree(std::move(t)), w(width), h(height) {
        layer = tavrelrun::layerOf(tree, "Game610GameSence");
        if (layer == nullptr) return;
        auto labels = childrenOfKind(*layer, "label");
        auto panels = childrenOfKind(*layer, "layout");
        auto sprites = childrenOfKind(*layer, "sprite");
        if (labels.size() == 1) banner = labels[0];
        if (panels.size() == 1) panel = panels[0];
        if (sprites.size() == 1) background = sprites[0];
    }
    // The pointers point into the tree: not copyable.
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool complete() const { return banner && panel && background; }
    bool panelVisible() const {
        if (panel == nullptr) {
            ADD_FAILURE() << "no option panel";
            return false;
        }
        return (*panel)["visible"].b;
    }
    double bannerX() const { return boxOf(*banner).cx(); }
    double bannerW() const { return boxOf(*banner).w; }
    // The panel's button at a design point.
    const Json* button(double fx, double fy) const {
        return panel ? nodeNear(*panel, "button", fx * w, (1 - fy) * h, 0.02 * w) : nullptr;
    }
    bool enabled(double fx, double fy) const {
        const Json* b = button(fx, fy);
        EXPECT_NE(b, nullptr) << "no button at " << fx << ", " << fy;
        return b && (*b)["enabled"].b;
    }
    std::string picture(double fx, double fy) const {
        const Json* b = button(fx, fy);
        EXPECT_NE(b, nullptr) << "no button at " << fx << ", " << fy;
        return b ? (*b)["picture"].str : "";
    }
    std::vector<double> bannerColor() const {
        std::vector<double> c;
        for (const auto& v : (*banner)["color"].items) c.push_back(v.num);
        return c;
    }
};

class ScrollScreenRun : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }

    Screen screen(const std::string& file, WindowSize s) { return Screen(session.json(file), s.w, s.h); }
    std::string tap(double fx, double fy, WindowSize s) { return "tap " + at(fx, fy, s.w, s.h) + "\n"; }
    std::string tree(const std::string& f) { return "tree " + session.out(f) + "\n"; }
    std::string settings(const std::string& f) { return "settings " + session.out(f) + "\n"; }
    double sceneStart(const std::string& cls = "Game610GameSence") {
        auto t = session.times("scene", "class", cls);
        EXPECT_FALSE(t.empty()) << cls << " never opened";
        return t.empty() ? 0 : t.front();
    }

    Session session;
};

// ---- A fresh install --------------------------------------------------------------------------

class FreshInstallRun : public ScrollScreenRun, public ::testing::WithParamInterface<WindowSize> {};

// The default text moves left at 140 * W / 800 in size 220, red on background 9, and each pass
// lasts (W + w) / v starting just outside the right edge. Samples every 0.25 s over two and a half
// passes; every pass is fitted with a line, so pass starts are known to a fraction of a frame.
TEST_P(FreshInstallRun, DefaultsAndPassesOverTime) {
    const WindowSize s = GetParam();
    const double step = 0.25;
    const int samples = 110;
    std::string script = tavrelrun::openWait();
    for (int k = 0; k < samples; ++k) script += tree("s" + std::to_string(k) + ".json") + "wait 0.25\n";
    script += settings("settings.json");
    ASSERT_EQ(session.run(script, s.w, s.h), 0) << session.errors();
    const double t0 = sceneStart();

    Screen first = screen("s0.json", s);
    ASSERT_TRUE(first.complete());
    EXPECT_EQ((*first.banner)["text"].str, defaultContent());
    EXPECT_EQ(first.bannerColor(), (std::vector<double>{255, 0, 0}));
    EXPECT_EQ((*first.background)["picture"].str, "game610_bg9.png");
    EXPECT_NEAR(boxOf(*first.banner).cy(), s.h / 2.0, 1.0);
    EXPECT_TRUE(first.panelVisible());
    // Chosen buttons are disabled, the others enabled.
    EXPECT_FALSE(first.enabled(kOptionX[0], kWayY));
    EXPECT_TRUE(first.enabled(kOptionX[1], kWayY));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.enabled(kOptionX[i], kSizeY), i != 1) << "size " << i + 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(first.enabled(kOptionX[i], kSpeedY), i != 1) << "speed " << i + 1;
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(first.picture(colorX(i), kFontColorY),
                  "game610_btn_color" + std::to_string(i) + (i == 1 ? "_select.png" : ".png"));
        EXPECT_EQ(first.picture(colorX(i), kBgColorY),
                  "game610_btn_color" + std::to_string(i) + (i == 9 ? "_select.png" : ".png"));
    }

    // The banner's width at size 220: the same text at the design size, scaled by W / 800.
    const double w = first.bannerW();
    ASSERT_GT(w, 0);
    const double v = 140.0 * s.w / 800.0;
    const double expected = (s.w + w) / v;

    // Positions over time, split into passes where the banner jumps back to the right.
    std::vector<std::vector<std::pair<double, double>>> passes(1);
    double previous = 1e18;
    for (int k = 0; k < samples; ++k) {
        Screen sc = screen("s" + std::to_string(k) + ".json", s);
        ASSERT_TRUE(sc.complete());
        EXPECT_NEAR(sc.bannerW(), w, 0.5);
        const double x = sc.bannerX();
        EXPECT_LE(x, s.w + w / 2 + 0.5);
        EXPECT_GE(x, -w / 2 - 0.5);
        if (x > previous) passes.emplace_back();
        passes.back().push_back({tavrelrun::kOpenSeconds + step * k, x});
        previous = x;
    }
    ASSERT_GE(passes.size(), 3u) << "expected two complete passes";

    // Each pass: slope = -v; its start time = when the centre was at W + w / 2.
    std::vector<double> starts;
    for (const auto& pass : passes) {
        ASSERT_GE(pass.size(), 2u);
        const auto& a = pass.front();
        const auto& b = pass.back();
        if (b.first - a.first > 1.0) {
            EXPECT_NEAR(-(b.second - a.second) / (b.first - a.first), v, v * 0.002);
        }
        starts.push_back(a.first - (s.w + w / 2 - a.second) / v);
    }
    // The first pass began when the screen opened, just outside the right edge.
    EXPECT_NEAR(starts[0], t0, 0.06);
    for (size_t i = 1; i < starts.size(); ++i) {
        const double measured = starts[i] - starts[i - 1];
        EXPECT_NEAR(measured, expected, 0.03) << "pass " << i;
        std::printf("[ pass     ] %dx%d: w = %.1f px, v = %.1f px/s, (W + w) / v = %.4f s, measured %.4f s\n", s.w, s.h,
                    w, v, expected, measured);
    }

    // Nothing is written until the user chooses.
    Json stored = session.json("settings.json");
    EXPECT_FALSE(stored.has(GameSetting::userSelectdWayIndex.name));
    EXPECT_FALSE(stored.has(GameSetting::userInputContentStr.name));
}

INSTANTIATE_TEST_SUITE_P(Windows, FreshInstallRun, ::testing::Values(WindowSize{800, 480}, WindowSize{2400, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

// ---- Choices in mid-pass ----------------------------------------------------------------------

struct MidPassCase {
    const char* name;
    double fx, fy;    // the button
    const char* key;  // the stored key it writes
    int value;        // and its value
    bool restarts;    // the pass starts again at the start edge
    bool toTheRight;  // of the new pass
};

class MidPassRun : public ScrollScreenRun, public ::testing::WithParamInterface<MidPassCase> {};

TEST_P(MidPassRun, RestartsOnlyForWaySizeAndSpeed) {
    const MidPassCase c = GetParam();
    const WindowSize s{800, 480};
    ASSERT_EQ(session.run(tavrelrun::openWait() + "wait 1\n" + tree("before.json") + tap(c.fx, c.fy, s) +
                              tree("after.json") + settings("settings.json") + "wait 0.5\n" + tree("later.json"),
                          s.w, s.h),
              0)
        << session.errors();
    Screen before = screen("before.json", s), after = screen("after.json", s), later = screen("later.json", s);
    ASSERT_TRUE(before.complete() && after.complete() && later.complete());
    const double w = after.bannerW();
    const double frame = 140.0 * 0.025 + 0.5;  // the tap's frame moves the banner by at most this
    if (c.restarts) {
        EXPECT_NEAR(after.bannerX(), c.toTheRight ? -w / 2 : s.w + w / 2, frame) << "not at the start edge";
        EXPECT_EQ(later.bannerX() > after.bannerX(), c.toTheRight);
    } else {
        EXPECT_NEAR(after.bannerX(), before.bannerX(), frame) << "the pass was restarted";
        EXPECT_LT(after.bannerX(), before.bannerX());
    }
    Json stored = session.json("settings.json");
    EXPECT_EQ(stored[c.key].num, c.value);
    EXPECT_EQ(session.sounds(), std::vector<std::string>{"ef_btn.mp3"});
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MidPassRun,
    ::testing::Values(
        MidPassCase{"WayRight", kOptionX[1], kWayY, GameSetting::userSelectdWayIndex.name, 2, true, true},
        MidPassCase{"SizeLarge", kOptionX[2], kSizeY, GameSetting::userSelectdFontSizeIndex.name, 3, true, false},
        MidPassCase{"SpeedFastest", kOptionX[3], kSpeedY, GameSetting::userSelectdSpeedIndex.name, 4, true, false},
        MidPassCase{"FontColour3", colorX(3), kFontColorY, GameSetting::userSelectdFontColorIndex.name, 3, false,
                    false},
        MidPassCase{"Background4", colorX(4), kBgColorY, GameSetting::userSelectdBgColorIndex.name, 4, false, false}),
    [](const auto& test) { return std::string(test.param.name); });

// The same colour twice plays the wrong sound and changes nothing; a new one is shown at once.
TEST_F(ScrollScreenRun, SameColourTwiceIsWrong) {
    const WindowSize s{800, 480};
    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(colorX(1), kFontColorY, s) + tap(colorX(9), kBgColorY, s) +
                              settings("unchanged.json") + tap(colorX(4), kFontColorY, s) +
                              tap(colorX(2), kBgColorY, s) + tree("changed.json") + tap(colorX(4), kFontColorY, s) +
                              tap(colorX(2), kBgColorY, s) + settings("settings.json"),
                          s.w, s.h),
              0)
        << session.errors();
    EXPECT_EQ(session.sounds(), (std::vector<std::string>{"ef_wrong.mp3", "ef_wrong.mp3", "ef_btn.mp3", "ef_btn.mp3",
                                                          "ef_wrong.mp3", "ef_wrong.mp3"}));
    Json unchanged = session.json("unchanged.json");
    EXPECT_FALSE(unchanged.has(GameSetting::userSelectdFontColorIndex.name));
    EXPECT_FALSE(unchanged.has(GameSetting::userSelectdBgColorIndex.name));
    Screen changed = screen("changed.json", s);
    ASSERT_TRUE(changed.complete());
    EXPECT_EQ(changed.bannerColor(), (std::vector<double>{1, 144, 254}));
    EXPECT_EQ((*changed.background)["picture"].str, "game610_bg2.png");
    EXPECT_EQ(changed.picture(colorX(4), kFontColorY), "game610_btn_color4_select.png");
    EXPECT_EQ(changed.picture(colorX(1), kFontColorY), "game610_btn_color1.png");
    EXPECT_EQ(changed.picture(colorX(2), kBgColorY), "game610_btn_color2_select.png");
    EXPECT_EQ(changed.picture(colorX(9), kBgColorY), "game610_btn_color9.png");
    EXPECT_TRUE(changed.panelVisible());
    Json stored = session.json("settings.json");
    EXPECT_EQ(stored[GameSetting::userSelectdFontColorIndex.name].num, 4);
    EXPECT_EQ(stored[GameSetting::userSelectdBgColorIndex.name].num, 2);
}

// Every choice is stored at once and read back when the screen opens again in a new run.
TEST_F(ScrollScreenRun, ChoicesComeBackInTheNextRun) {
    const WindowSize s{800, 480};
    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(kOptionX[1], kWayY, s) + tap(kOptionX[0], kSizeY, s) +
                              tap(kOptionX[2], kSpeedY, s) + tap(colorX(5), kFontColorY, s) +
                              tap(colorX(2), kBgColorY, s) + settings("settings.json"),
                          s.w, s.h),
              0)
        << session.errors();
    Json stored = session.json("settings.json");
    EXPECT_EQ(stored[GameSetting::userSelectdWayIndex.name].num, 2);
    EXPECT_EQ(stored[GameSetting::userSelectdFontSizeIndex.name].num, 1);
    EXPECT_EQ(stored[GameSetting::userSelectdSpeedIndex.name].num, 3);
    EXPECT_EQ(stored[GameSetting::userSelectdFontColorIndex.name].num, 5);
    EXPECT_EQ(stored[GameSetting::userSelectdBgColorIndex.name].num, 2);

    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("a.json") + "wait 0.5\n" + tree("b.json"), s.w, s.h), 0)
        << session.errors();
    Screen a = screen("a.json", s), b = screen("b.json", s);
    ASSERT_TRUE(a.complete() && b.complete());
    EXPECT_TRUE(a.enabled(kOptionX[0], kWayY));
    EXPECT_FALSE(a.enabled(kOptionX[1], kWayY));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.enabled(kOptionX[i], kSizeY), i != 0) << "size " << i + 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.enabled(kOptionX[i], kSpeedY), i != 2) << "speed " << i + 1;
    EXPECT_EQ(a.picture(colorX(5), kFontColorY), "game610_btn_color5_select.png");
    EXPECT_EQ(a.picture(colorX(1), kFontColorY), "game610_btn_color1.png");
    EXPECT_EQ(a.picture(colorX(2), kBgColorY), "game610_btn_color2_select.png");
    EXPECT_EQ((*a.background)["picture"].str, "game610_bg2.png");
    EXPECT_EQ(a.bannerColor(), (std::vector<double>{1, 251, 254}));
    // Moving right at speed 3, in the small size.
    EXPECT_NEAR(b.bannerX() - a.bannerX(), 300.0 * 0.5, 1.0);
}

// ---- The panel ------------------------------------------------------------------------------

class PanelRun : public ScrollScreenRun, public ::testing::WithParamInterface<WindowSize> {};

// Submit hides the panel; while it is hidden no option reacts; a swipe longer than 90 * W / 800
// shows it again, a shorter one or one of exactly that length does not; back with the panel hidden only shows it, back
// with it shown leaves for the mode list.
TEST_P(PanelRun, HideSwipeAndBack) {
    const WindowSize s = GetParam();
    const double unit = s.w / 800.0;
    auto swipe = [&](double length) {
        std::ostringstream o;
        o << "swipe " << 0.3 * s.w << " " << 0.5 * s.h << " " << 0.3 * s.w + length * unit << " " << 0.5 * s.h
          << " 0.3\n";
        return o.str();
    };
    std::string script = tavrelrun::openWait() + swipe(150) + tree("shown.json");  // with the panel shown: nothing
    script += tap(kSubmitX, kBottomY, s) + tree("hidden.json") + settings("submitted.json");
    // Every option position while hidden.
    for (double fx : kOptionX) script += tap(fx, kWayY, s) + tap(fx, kSizeY, s) + tap(fx, kSpeedY, s);
    for (int i = 1; i <= 10; ++i) script += tap(colorX(i), kFontColorY, s) + tap(colorX(i), kBgColorY, s);
    script += tap(kSaveX, kTextY, s) + tap(kListX, kTextY, s) + tap(kBackX, kBottomY, s) + tap(kSubmitX, kBottomY, s);
    script += "wait 1.2\n" + settings("hidden-settings.json") + tree("still-hidden.json");
    script += swipe(80) + tree("short.json") + swipe(90) + tree("exact.json") + swipe(-100) + tree("long.json");
    script += tap(kSubmitX, kBottomY, s) + "key back\n" + tree("back-shows.json") + "wait 1.2\nkey back\nwait 1.5\n" +
              tree("mode-list.json");
    // The mode list's item 2 chosen before (the item right of the centred first one): back
    // returns to the list centred on it. The choice is made at the design size, whatever the
    // size of the run that follows: it only leaves the stored item.
    std::ostringstream second;
    second << "tap " << 400 + 360 * 0.65 + 10 << " " << (1 - 0.32) * 480 << "\nwait 1.5\n";
    ASSERT_EQ(session.run(tavrelrun::openWait() + second.str(), 800, 480, "GateSence"), 0) << session.errors();
    ASSERT_EQ(session.scenes().back(), "Game610GameSence2");
    ASSERT_EQ(session.run(script, s.w, s.h), 0) << session.errors();

    EXPECT_TRUE(screen("shown.json", s).panelVisible());
    EXPECT_FALSE(screen("hidden.json", s).panelVisible());
    Json submitted = session.json("submitted.json");
    EXPECT_EQ(submitted[GameSetting::userInputContentStr.name].str, defaultContent());

    Json hiddenSettings = session.json("hidden-settings.json");
    for (const char* key : {GameSetting::userSelectdWayIndex.name, GameSetting::userSelectdFontSizeIndex.name,
                            GameSetting::userSelectdSpeedIndex.name, GameSetting::userSelectdFontColorIndex.name,
                            GameSetting::userSelectdBgColorIndex.name})
        EXPECT_FALSE(hiddenSettings.has(key)) << key;
    Screen stillHidden = screen("still-hidden.json", s);
    ASSERT_TRUE(stillHidden.complete());
    EXPECT_FALSE(stillHidden.panelVisible());
    EXPECT_EQ(stillHidden.bannerColor(), (std::vector<double>{255, 0, 0}));

    EXPECT_FALSE(screen("short.json", s).panelVisible());
    EXPECT_FALSE(screen("exact.json", s).panelVisible()) << "a swipe of exactly 90 * W / 800";
    EXPECT_TRUE(screen("long.json", s).panelVisible());
    EXPECT_TRUE(screen("back-shows.json", s).panelVisible());

    // Sounds: submit, the long swipe, submit, back (shows), back (leaves); nothing while hidden.
    EXPECT_EQ(session.sounds(), std::vector<std::string>(5, "ef_btn.mp3"));
    EXPECT_EQ(session.scenes().back(), "GateSence");
    EXPECT_EQ(session.times("scene", "class", "Game610GameSence").size(), 1u);
    const Json modes = session.json("mode-list.json");
    const Json* list = tavrelrun::layerOf(modes, "GateSence");
    ASSERT_NE(list, nullptr);
    const Json* centred = nodeNear(*list, "button", s.w / 2.0, (1 - 0.32) * s.h, 1.0);
    ASSERT_NE(centred, nullptr) << "no item centred on the list";
    EXPECT_EQ((*centred)["picture"].str, "gate2.png");
}

INSTANTIATE_TEST_SUITE_P(Windows, PanelRun, ::testing::Values(WindowSize{800, 480}, WindowSize{2400, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

// Submit is enabled at start, disabled while the edit box is empty, and shows the typed text.
TEST_F(ScrollScreenRun, SubmitFollowsTheEditBox) {
    const WindowSize s{800, 480};
    const int length = 4;  // code points of the default text
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("start.json") + tap(kEditX, kTextY, s) + "erase " +
                              std::to_string(length) + "\n" + tree("empty.json") + "type a\n" + tree("one.json") +
                              "erase 1\n" + tree("again.json") + "type Hi there\nreturn\n" +
                              tap(kSubmitX, kBottomY, s) + tree("shown.json") + settings("settings.json"),
                          s.w, s.h),
              0)
        << session.errors();
    EXPECT_TRUE(screen("start.json", s).enabled(kSubmitX, kBottomY));
    EXPECT_FALSE(screen("empty.json", s).enabled(kSubmitX, kBottomY));
    EXPECT_TRUE(screen("one.json", s).enabled(kSubmitX, kBottomY));
    EXPECT_FALSE(screen("again.json", s).enabled(kSubmitX, kBottomY));
    Screen shown = screen("shown.json", s);
    ASSERT_TRUE(shown.complete());
    EXPECT_EQ((*shown.banner)["text"].str, "Hi there");
    EXPECT_FALSE(shown.panelVisible());
    EXPECT_EQ(session.json("settings.json")[GameSetting::userInputContentStr.name].str, "Hi there");

    // An empty stored text (saved from an empty box): the box starts empty, and submit is enabled
    // all the same.
    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(kEditX, kTextY, s) + "erase 8\nreturn\n" +
                              tap(kSaveX, kTextY, s) + "wait 1.5\n",
                          s.w, s.h),
              0)
        << session.errors();
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("empty-start.json") + settings("empty-settings.json"), s.w, s.h),
              0)
        << session.errors();
    EXPECT_EQ(session.json("empty-settings.json")[GameSetting::userInputContentStr.name].str, "");
    Screen emptyStart = screen("empty-start.json", s);
    ASSERT_TRUE(emptyStart.complete());
    EXPECT_EQ((*emptyStart.banner)["text"].str, "");
    EXPECT_TRUE(emptyStart.enabled(kSubmitX, kBottomY));
}

// ---- Save and list ------------------------------------------------------------------------------

// Save stores the edit box's text (an empty one too), adds it to the database and opens the list
// after a fade of 1.0 s; the list button fades for 0.5 s.
TEST_F(ScrollScreenRun, SaveAddsTheTextAndOpensTheList) {
    const WindowSize s{800, 480};
    ASSERT_EQ(
        session.run(tavrelrun::openWait() + tap(kEditX, kTextY, s) + "erase 10\ntype It's 100%\nreturn\nwait 0.5\n" +
                        tap(kSaveX, kTextY, s) + tree("saving.json") + "wait 2\n" + settings("first.json"),
                    s.w, s.h),
        0)
        << session.errors();
    // Saving leaves the banner as it was: it shows the text submitted last, not the saved one.
    Screen saving = screen("saving.json", s);
    ASSERT_TRUE(saving.complete());
    EXPECT_EQ((*saving.banner)["text"].str, defaultContent());
    auto listAt = session.times("scene", "class", "Game610TopicListSence");
    ASSERT_EQ(listAt.size(), 1u);
    const double saveTap = session.times("sound", "file", "ef_btn.mp3").at(0);
    EXPECT_NEAR(listAt[0] - saveTap, 1.0, 0.06);
    EXPECT_EQ(session.json("first.json")[GameSetting::userInputContentStr.name].str, "It's 100%");

    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(kEditX, kTextY, s) + "erase 20\nreturn\n" +
                              tap(kSaveX, kTextY, s) + "wait 2\n" + settings("second.json"),
                          s.w, s.h),
              0)
        << session.errors();
    EXPECT_EQ(session.json("second.json")[GameSetting::userInputContentStr.name].str, "");
    auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second, "");
    EXPECT_EQ(rows[1].second, "It's 100%");

    ASSERT_EQ(session.run(tavrelrun::openWait() + tap(kListX, kTextY, s) + "wait 1\n", s.w, s.h), 0)
        << session.errors();
    auto opened = session.times("scene", "class", "Game610TopicListSence");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NEAR(opened[0] - session.times("sound", "file", "ef_btn.mp3").at(0), 0.5, 0.06);
    EXPECT_EQ(session.savedTexts().size(), 2u);
}

}  // namespace
