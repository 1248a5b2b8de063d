// The animated text screen driven through the headless program: each action measured from node
// trees sampled every frame, the reset between actions, a font size chosen in mid-pulse, a long
// Chinese text in its box (from a screenshot), and typing, return, submit, save and the list.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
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
using tavrelrun::Session;

struct WindowSize {
    int w, h;
};
std::string sizeName(const WindowSize& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Where the controls sit (fractions of the 800 x 480 design space).
constexpr double kActionY = 0.68, kSizeY = 0.56, kFontColorY = 0.44, kBgColorY = 0.32, kTextY = 0.20, kBottomY = 0.08;
double column(int i) { return (13.0 * i + 9.0) / 100.0; }  // i from 1
constexpr double kEditX = 0.43, kSaveX = 0.77, kListX = 0.90, kSubmitX = 0.70;

constexpr double kFrame = 0.025;

std::string fiftyChinese() {
    return "欢迎使用文字滚动屏幕显示器中国人民生活工作学习快乐幸福健康平安发展前进春夏秋冬山水月星风云雨雪花草树";
}

// What a tree says about the text.
struct Text {
    bool found = false;
    std::string text;
    double rotation = 0, opacity = 0;
    bool visible = false;
    tavrelrun::Box box;
    bool panelVisible = false;
};

Text textOf(const Json& tree) {
    Text t;
    const Json* layer = tavrelrun::layerOf(tree, "Game610GameSence2");
    if (layer == nullptr) return t;
    auto labels = childrenOfKind(*layer, "label");
    auto panels = childrenOfKind(*layer, "layout");
    if (labels.size() != 1 || panels.size() != 1) return t;
    const Json& l = *labels[0];
    t.found = true;
    t.text = l["text"].str;
    t.rotation = l["rotation"].num;
    t.opacity = l["opacity"].num;
    t.visible = l["visible"].b;
    t.box = boxOf(l);
    t.panelVisible = (*panels[0])["visible"].b;
    return t;
}

class AnimatedRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }

    std::string tap(double fx, double fy, WindowSize s) { return "tap " + at(fx, fy, s.w, s.h) + "\n"; }
    std::string tree(const std::string& f) { return "tree " + session.out(f) + "\n"; }
    std::string settings(const std::string& f) { return "settings " + session.out(f) + "\n"; }
    // A tree after every frame: s<prefix>0 at once, then one per frame.
    std::string samples(const std::string& prefix, int count) {
        std::string out = tree(prefix + "0.json");
        for (int k = 1; k <= count; ++k) out += "frames 1\n" + tree(prefix + std::to_string(k) + ".json");
        return out;
    }
    std::vector<Text> read(const std::string& prefix, int count) {
        std::vector<Text> out;
        for (int k = 0; k <= count; ++k) {
            out.push_back(textOf(session.json(prefix + std::to_string(k) + ".json")));
            EXPECT_TRUE(out.back().found) << prefix << k;
        }
        return out;
    }
    int run(const std::string& script, WindowSize s) { return session.run(script, s.w, s.h, "Game610GameSence2"); }

    Session session;
};

// ---- The actions over time ------------------------------------------------------------------

struct ActionCase {
    int action;
    WindowSize size;
};

class ActionOverTime : public AnimatedRun, public ::testing::WithParamInterface<ActionCase> {};

// Sample k is taken k frames (k * 25 ms) after the action started. The text's resting state:
// centred, 1580 x 940 at 0.5 times the window scale, upright, opaque, visible.
TEST_P(ActionOverTime, MatchesTheActionTable) {
    const ActionCase c = GetParam();
    const WindowSize s = c.size;
    const int count = 130;  // 3.25 s
    // Action 1 is the default, so its button is disabled: it is sampled without a tap.
    const std::string start = c.action == 1 ? std::string() : tap(column(c.action), kActionY, s);
    ASSERT_EQ(run(tavrelrun::openWait() + start + samples("s", count) + settings("settings.json"), s), 0)
        << session.errors();
    const std::vector<Text> t = read("s", count);
    ASSERT_EQ(t.size(), size_t(count + 1));
    const double w0 = 1580 * 0.5 * s.w / 800.0, h0 = 940 * 0.5 * s.h / 480.0;
    const double cx = s.w / 2.0, cy = s.h / 2.0;
    auto scaleAt = [&](int k) { return t[size_t(k)].box.w / w0; };
    auto riseAt = [&](int k) { return cy - t[size_t(k)].box.cy(); };
    const std::string name = sizeName(s);

    if (c.action != 1) {
        EXPECT_EQ(session.json("settings.json")["userSelectdFontActionIndex2"].num, c.action);
    }
    switch (c.action) {
        case 1:  // still
            for (const Text& x : t) {
                EXPECT_DOUBLE_EQ(x.rotation, 0);
                EXPECT_EQ(x.opacity, 255);
                EXPECT_TRUE(x.visible);
                EXPECT_NEAR(x.box.w, w0, 0.5);
                EXPECT_NEAR(x.box.h, h0, 0.5);
                EXPECT_NEAR(x.box.cx(), cx, 0.5);
                EXPECT_NEAR(x.box.cy(), cy, 0.5);
            }
            break;
        case 2: {  // blink: 2 blinks in 1.0 s, hidden in the first half of each
            // Hidden at 0, 0.5, 1.0 ... s and shown at 0.25, 0.75 ... s: six of each in 3 s.
            int hides = 0, shows = 0;
            for (int k = 1; k <= 119; ++k) {
                hides += t[size_t(k - 1)].visible && !t[size_t(k)].visible;
                shows += !t[size_t(k - 1)].visible && t[size_t(k)].visible;
            }
            for (int k = 1; k <= count; ++k) {
                const double phase = std::fmod(k * kFrame + 1e-9, 0.5);
                if (std::fabs(phase - 0.25) < 0.013 || phase < 0.013) continue;  // on a switch
                EXPECT_EQ(t[size_t(k)].visible, phase >= 0.25) << "at " << k * kFrame << " s";
            }
            EXPECT_EQ(hides, 6);
            EXPECT_EQ(shows, 6);
            std::printf("[ blink    ] %s: hidden %d times, shown %d times in 3.0 s (table: 2 blinks in 1.0 s)\n",
                        name.c_str(), hides, shows);
            break;
        }
        case 3: {  // pulse: x 1.1 over 0.6 s, back over 0.6 s
            double top = 0, bottom = 1e9;
            for (int k = 0; k <= count; ++k) {
                top = std::max(top, scaleAt(k));
                bottom = std::min(bottom, scaleAt(k));
                EXPECT_NEAR(t[size_t(k)].box.cx(), cx, 0.5);
                EXPECT_NEAR(t[size_t(k)].box.cy(), cy, 0.5);
            }
            EXPECT_NEAR(scaleAt(24), 1.1, 0.002);  // 0.6 s
            EXPECT_NEAR(scaleAt(48), 1.0, 0.002);  // 1.2 s
            EXPECT_NEAR(scaleAt(12), 1.05, 0.002);
            EXPECT_NEAR(scaleAt(72), 1.1, 0.002);  // 1.8 s
            EXPECT_NEAR(scaleAt(96), 1.0, 0.002);  // 2.4 s
            EXPECT_NEAR(top, 1.1, 0.002);
            EXPECT_NEAR(bottom, 1.0, 0.002);
            std::printf(
                "[ pulse    ] %s: scale x%.4f at 0.6 s, x%.4f at 1.2 s, range %.4f..%.4f (table: 1.1 over 0.6 s)\n",
                name.c_str(), scaleAt(24), scaleAt(48), bottom, top);
            break;
        }
        case 4: {  // spin: 180 degrees in 0.9 s
            for (int k = 1; k <= count; ++k)
                EXPECT_NEAR(t[size_t(k)].rotation - t[size_t(k - 1)].rotation, 5.0, 0.01) << "frame " << k;
            const double rate = (t[size_t(count)].rotation - t[0].rotation) / (count * kFrame);
            EXPECT_NEAR(t[36].rotation, 180.0, 0.01);  // 0.9 s
            EXPECT_NEAR(rate, 200.0, 0.05);
            for (const Text& x : t) {
                EXPECT_NEAR(x.box.cx(), cx, 0.5);
                EXPECT_NEAR(x.box.cy(), cy, 0.5);
            }
            std::printf("[ spin     ] %s: %.3f degrees a second, %.2f degrees at 0.9 s (table: 180 in 0.9 s)\n",
                        name.c_str(), rate, t[36].rotation);
            break;
        }
        case 5: {  // hop: one jump of 50 * H / 480 a second, back on its place
            const double height = 50.0 * s.h / 480.0;
            double top = 0;
            for (int k = 0; k <= count; ++k) {
                top = std::max(top, riseAt(k));
                EXPECT_GE(riseAt(k), -0.5);
                EXPECT_NEAR(t[size_t(k)].box.cx(), cx, 0.5);
            }
            EXPECT_NEAR(riseAt(20), height, 0.5);  // 0.5 s
            EXPECT_NEAR(riseAt(60), height, 0.5);  // 1.5 s
            for (int k : {40, 80, 120}) EXPECT_NEAR(riseAt(k), 0.0, 0.5) << "landed at " << k * kFrame << " s";
            EXPECT_NEAR(riseAt(10), height * 0.75, 0.5);
            EXPECT_NEAR(top, height, 0.5);
            std::printf("[ hop      ] %s: rises %.2f px (table: 50 * H / 480 = %.2f), at rest %.2f px at 1.0 s\n",
                        name.c_str(), top, height, riseAt(40));
            break;
        }
        case 6: {                            // fade: out over 1.5 s, in over 1.5 s
            EXPECT_EQ(t[60].opacity, 0);     // 1.5 s
            EXPECT_EQ(t[120].opacity, 255);  // 3.0 s
            EXPECT_NEAR(t[30].opacity, 127.5, 1.5);
            EXPECT_NEAR(t[90].opacity, 127.5, 1.5);
            for (int k = 1; k <= 60; ++k) EXPECT_LE(t[size_t(k)].opacity, t[size_t(k - 1)].opacity);
            for (int k = 61; k <= 120; ++k) EXPECT_GE(t[size_t(k)].opacity, t[size_t(k - 1)].opacity);
            std::printf("[ fade     ] %s: opacity %.0f at 1.5 s, %.0f at 3.0 s (table: 1.5 s out, 1.5 s in)\n",
                        name.c_str(), t[60].opacity, t[120].opacity);
            break;
        }
    }
    // None but the still action stands still.
    bool changes = false;
    for (size_t k = 1; k < t.size(); ++k) {
        const Text &a = t[k], &b = t[0];
        changes |= a.rotation != b.rotation || a.opacity != b.opacity || a.visible != b.visible ||
                   std::fabs(a.box.w - b.box.w) > 0.01 || std::fabs(a.box.cy() - b.box.cy()) > 0.01;
    }
    EXPECT_EQ(changes, c.action != 1);
}

std::vector<ActionCase> actionCases() {
    std::vector<ActionCase> out;
    for (WindowSize s : {WindowSize{800, 480}, WindowSize{2400, 1080}})
        for (int a = 1; a <= 6; ++a) out.push_back({a, s});
    return out;
}

std::string actionCaseName(const ::testing::TestParamInfo<ActionCase>& info) {
    static const char* const names[] = {"", "Still", "Blink", "Pulse", "Spin", "Hop", "Fade"};
    return std::string(names[info.param.action]) + sizeName(info.param.size);
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionOverTime, ::testing::ValuesIn(actionCases()), actionCaseName);

// Spin, then blink: the text is upright again, and then blinks; the action buttons follow.
TEST_F(AnimatedRun, SpinThenBlinkStartsUpright) {
    const WindowSize s{800, 480};
    ASSERT_EQ(run(tavrelrun::openWait() + tap(column(4), kActionY, s) + "frames 13\n" + tree("spinning.json") +
                      tap(column(2), kActionY, s) + samples("b", 30),
                  s),
              0)
        << session.errors();
    const Text spinning = textOf(session.json("spinning.json"));
    ASSERT_TRUE(spinning.found);
    EXPECT_GT(spinning.rotation, 30.0);
    const std::vector<Text> b = read("b", 30);
    for (const Text& x : b) {
        EXPECT_DOUBLE_EQ(x.rotation, 0.0);
        EXPECT_EQ(x.opacity, 255);
    }
    EXPECT_FALSE(b[1].visible);  // blinking: hidden in the first quarter second
    EXPECT_TRUE(b[12].visible);
    Json tree = session.json("b0.json");
    const Json* layer = tavrelrun::layerOf(tree, "Game610GameSence2");
    ASSERT_NE(layer, nullptr);
    for (int i = 1; i <= 6; ++i) {
        const Json* button = tavrelrun::nodeNear(*layer, "button", column(i) * s.w, (1 - kActionY) * s.h, 0.02 * s.w);
        ASSERT_NE(button, nullptr) << "action " << i;
        EXPECT_EQ((*button)["enabled"].b, i != 2) << "action " << i;
    }
}

// A new font size in mid-pulse: stored, and the pulse goes on where it was.
TEST_F(AnimatedRun, FontSizeDuringAPulseKeepsPulsing) {
    const WindowSize s{2400, 1080};
    // Pulse starts; 12 frames later (0.3 s) the size-4 tap takes one frame (0.325 s).
    ASSERT_EQ(run(tavrelrun::openWait() + tap(column(3), kActionY, s) + "frames 12\n" + tap(0.61, kSizeY, s) +
                      samples("p", 20) + settings("settings.json"),
                  s),
              0)
        << session.errors();
    EXPECT_EQ(session.json("settings.json")["userSelectdFontSizeIndex2"].num, 4);
    const std::vector<Text> p = read("p", 20);
    const double w0 = 1580 * 0.5 * s.w / 800.0;
    // At 0.325 s the pulse is at 1 + 0.1 * 0.325 / 0.6; at 0.6 s (11 frames on) at 1.1, then
    // shrinking.
    EXPECT_NEAR(p[0].box.w / w0, 1.0 + 0.1 * 13 / 24.0, 0.002);
    EXPECT_NEAR(p[11].box.w / w0, 1.1, 0.002);
    EXPECT_LT(p[20].box.w, p[11].box.w);
}

// ---- A long Chinese text in its box ------------------------------------------------------------

class LongTextRun : public AnimatedRun, public ::testing::WithParamInterface<WindowSize> {};

// 50 Chinese characters at size 440 wrap onto many lines; the lines that do not fit are cut at
// the box, so the ink stays inside 790 x 470 design units, centred on the window.
TEST_P(LongTextRun, WrapsAndStaysInsideItsBoxCentred) {
    const WindowSize s = GetParam();
    const std::string shot = session.out("long.png");
    ASSERT_EQ(run(tavrelrun::openWait() + tap(0.61, kSizeY, s) + tap(kEditX, kTextY, s) + "erase 20\ntype " +
                      fiftyChinese() + "\nreturn\n" + tap(kSubmitX, kBottomY, s) + "wait 0.1\n" + tree("t.json") +
                      "shot " + shot + "\n" + settings("settings.json"),
                  s),
              0)
        << session.errors();
    EXPECT_EQ(session.json("settings.json")["userInputContentStr2"].str, fiftyChinese());
    const Text t = textOf(session.json("t.json"));
    ASSERT_TRUE(t.found);
    EXPECT_FALSE(t.panelVisible);
    EXPECT_EQ(t.text, fiftyChinese());

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(img, nullptr);
    // Red text (colour 1) on the black background picture (9): ink is where red dominates.
    int x0 = img->w, y0 = img->h, x1 = -1, y1 = -1;
    for (int y = 0; y < img->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(img->pixels) + size_t(y) * img->pitch;
        for (int x = 0; x < img->w; ++x) {
            const uint8_t* p = row + x * 4;
            if (p[0] > 128 && p[1] < 80 && p[2] < 80) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    SDL_FreeSurface(img);
    ASSERT_GE(x1, 0) << "no text drawn";
    const double bw = 790.0 * s.w / 800.0, bh = 470.0 * s.h / 480.0;
    const double bx0 = (s.w - bw) / 2, by0 = (s.h - bh) / 2;
    EXPECT_GE(x0, bx0 - 1);
    EXPECT_LE(x1, bx0 + bw + 1);
    EXPECT_GE(y0, by0 - 1);
    EXPECT_LE(y1, by0 + bh + 1);
    // Several lines fill the box from top to bottom, and the lines are centred across.
    EXPECT_GT(y1 - y0, 0.9 * bh);
    EXPECT_NEAR(x0 - bx0, bx0 + bw - x1, 0.03 * bw);
    std::printf("[ long     ] %s: ink %d..%d x %d..%d inside the box %.0f..%.0f x %.0f..%.0f\n", sizeName(s).c_str(),
                x0, x1, y0, y1, bx0, bx0 + bw, by0, by0 + bh);
}

INSTANTIATE_TEST_SUITE_P(Windows, LongTextRun, ::testing::Values(WindowSize{800, 480}, WindowSize{2400, 1080}),
                         [](const auto& test) { return sizeName(test.param); });

// ---- Typing, return, submit, save and the list --------------------------------------------------

// Typing shows at once but stores nothing; return stores; submit hides the panel and stores
// nothing; the next visit shows the stored text, not the one typed after it.
TEST_F(AnimatedRun, TypingShowsReturnStoresSubmitOnlyHides) {
    const WindowSize s{800, 480};
    ASSERT_EQ(
        run(tavrelrun::openWait() + tap(kSubmitX, kBottomY, s) + settings("submitted.json") + "key back\n" +
                tap(kEditX, kTextY, s) + "erase 10\ntype Hello\n" + tree("typed.json") +
                settings("typed-settings.json") + "return\n" + settings("returned.json") + tap(kEditX, kTextY, s) +
                "type -world\n" + tap(kSubmitX, kBottomY, s) + tree("submit.json") + settings("after-submit.json"),
            s),
        0)
        << session.errors();
    EXPECT_FALSE(session.json("submitted.json").has("userInputContentStr2"));
    EXPECT_EQ(textOf(session.json("typed.json")).text, "Hello");
    EXPECT_FALSE(session.json("typed-settings.json").has("userInputContentStr2"));
    EXPECT_EQ(session.json("returned.json")["userInputContentStr2"].str, "Hello");
    const Text submitted = textOf(session.json("submit.json"));
    EXPECT_EQ(submitted.text, "Hello-world");
    EXPECT_FALSE(submitted.panelVisible);
    EXPECT_EQ(session.json("after-submit.json")["userInputContentStr2"].str, "Hello");
    EXPECT_FALSE(session.json("after-submit.json").has("userInputContentStr"));

    ASSERT_EQ(run(tavrelrun::openWait() + tree("next.json"), s), 0) << session.errors();
    const Text next = textOf(session.json("next.json"));
    EXPECT_EQ(next.text, "Hello");
    EXPECT_TRUE(next.panelVisible);
}

// Save stores the text, adds it to the saved texts and opens the list (origin 2) after 1.0 s; use
// in that list writes "userInputContentStr2" only and comes back here with the chosen text.
TEST_F(AnimatedRun, SaveOpensTheListAndUseComesBack) {
    const WindowSize s{800, 480};
    session.seedTexts({"Older text"});
    ASSERT_EQ(run(tavrelrun::openWait() + tap(kEditX, kTextY, s) + "erase 10\ntype Saved two\n" +
                      tap(kSaveX, kTextY, s) + "wait 2\n" + tree("list.json") + settings("saved.json"),
                  s),
              0)
        << session.errors();
    auto listAt = session.times("scene", "class", "Game610TopicListSence");
    ASSERT_EQ(listAt.size(), 1u);
    EXPECT_NEAR(listAt[0] - session.times("sound", "file", "ef_btn.mp3").at(0), 1.0, 0.06);
    EXPECT_EQ(session.json("saved.json")["userInputContentStr2"].str, "Saved two");
    auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].second, "Saved two");

    // The use button of the second entry ("Older text").
    Json list = session.json("list.json");
    std::vector<tavrelrun::Box> uses;
    for (const Json* b : tavrelrun::findAll(list, [](const Json& n) {
             return n["kind"].str == "button" && n["picture"].str == "game610_topiclist_itembtn_use.png";
         }))
        uses.push_back(boxOf(*b));
    ASSERT_EQ(uses.size(), 2u);
    std::sort(uses.begin(), uses.end(), [](const auto& a, const auto& b) { return a.cy() < b.cy(); });
    std::ostringstream useTap;
    useTap << "tap " << uses[1].cx() << " " << uses[1].cy() << "\n";

    // Back in through the list button (fade 0.5 s), then use.
    ASSERT_EQ(run(tavrelrun::openWait() + tap(kListX, kTextY, s) + "wait 1\n" + useTap.str() + "wait 1\n" +
                      tree("back.json") + settings("used.json"),
                  s),
              0)
        << session.errors();
    const auto scenes = session.scenes();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "Game610TopicListSence");
    EXPECT_EQ(scenes.back(), "Game610GameSence2");
    auto back = session.times("scene", "class", "Game610GameSence2");
    EXPECT_NEAR(back.back() - session.times("sound", "file", "ef_btn.mp3").back(), 0.5, 0.06);
    EXPECT_EQ(textOf(session.json("back.json")).text, "Older text");
    Json used = session.json("used.json");
    EXPECT_EQ(used["userInputContentStr2"].str, "Older text");
    EXPECT_FALSE(used.has("userInputContentStr"));

    // The list's back key returns here too, after 0.5 s.
    ASSERT_EQ(run(tavrelrun::openWait() + tap(kListX, kTextY, s) + "wait 1\nkey back\nwait 1\n", s), 0)
        << session.errors();
    const auto sounds = session.times("sound", "file", "ef_btn.mp3");
    ASSERT_EQ(sounds.size(), 2u);
    back = session.times("scene", "class", "Game610GameSence2");
    ASSERT_EQ(back.size(), 2u);  // opened, then back from the list
    EXPECT_NEAR(back[1] - sounds[1], 0.5, 0.06);
}

// The back key while the text box is being edited leaves for the mode list with a 1 s fade;
// typing, erasing and the return key during that fade reach neither the box nor the store.
TEST_F(AnimatedRun, TypingDuringTheFadeOutReachesNothing) {
    const WindowSize s{800, 480};
    ASSERT_EQ(
        run(tavrelrun::openWait() + tap(kEditX, kTextY, s) + "erase 10\ntype Old\nreturn\n" + settings("before.json") +
                tap(kEditX, kTextY, s) + "key back\nframes 2\n" + "type abc\nerase 1\nreturn\n" +
                settings("fading-settings.json") + "wait 1.5\n" + settings("after.json"),
            s),
        0)
        << session.errors();
    EXPECT_EQ(session.json("before.json")["userInputContentStr2"].str, "Old");
    EXPECT_EQ(session.json("fading-settings.json")["userInputContentStr2"].str, "Old");
    EXPECT_EQ(session.json("after.json")["userInputContentStr2"].str, "Old");
    EXPECT_EQ(session.scenes().back(), "GateSence");
}

// Back with the panel hidden shows it; a long swipe shows it; back with it shown leaves for the
// mode list.
TEST_F(AnimatedRun, BackAndSwipeBringThePanelBack) {
    const WindowSize s{2400, 1080};
    std::ostringstream swipe;
    swipe << "swipe " << 0.2 * s.w << " " << 0.5 * s.h << " " << 0.2 * s.w + 100 * s.w / 800.0 << " " << 0.5 * s.h
          << " 0.3\n";
    ASSERT_EQ(run(tavrelrun::openWait() + tap(kSubmitX, kBottomY, s) + tree("hidden.json") + "key back\n" +
                      tree("back.json") + tap(kSubmitX, kBottomY, s) + swipe.str() + tree("swiped.json") +
                      "key back\nwait 1.5\n",
                  s),
              0)
        << session.errors();
    EXPECT_FALSE(textOf(session.json("hidden.json")).panelVisible);
    EXPECT_TRUE(textOf(session.json("back.json")).panelVisible);
    EXPECT_TRUE(textOf(session.json("swiped.json")).panelVisible);
    EXPECT_EQ(session.scenes().back(), "GateSence");
    EXPECT_EQ(session.sounds(), std::vector<std::string>(5, "ef_btn.mp3"));
}

}  // namespace
