// The LED looks of the two text screens through the headless program, at the phone sizes: the
// pictures they give (a dot-matrix of round lit LEDs over faint unlit ones, emoji in their own
// colours, a glow around the text, a mirror that is the exact flip of the plain screen), their
// controls on the option panel (on the screen, clear of every other control, and working), and
// their stored keys across a restart.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "tests/host/PngPixels.h"
#include "app/display/BannerEffects.h"
#include "app/display/LedPainter.h"
#include "app/shell/GameSetting.h"
#include "app/shell/SceneFrame.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"

namespace {

using tavrelrun::Json;
using tavrelrun::Session;

// A text of the text table, as the screens show it.
std::string text(const char* key) {
    // An engine of its own, with the checkout's text table.
    testsupport::TestEngine engine;
    EXPECT_TRUE(stage::TextTable::instance().loadConfigFile("strings.plist"));
    return SceneFrame::getText(key);
}

struct Win {
    int w, h;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    stage::Color3B at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
        return stage::Color3B(p[0], p[1], p[2]);
    }
};

bool same(const stage::Color3B& a, const stage::Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

Picture load(const std::string& file) {
    Picture p;
    p.px = hosttest::readPng(file, p.w, p.h);
    EXPECT_FALSE(p.px.empty()) << file;
    return p;
}

// What a screen shows after the stored looks: the panel submitted away, then `seconds` of the
// pass (the scrolling text restarts its pass on submit), as a picture.
struct Looks {
    int dot = 0, ledSize = 2, glow = 0, mirror = 0;
};

Picture shot(Session& s, const std::string& scene, Win win, const Looks& looks, const std::string& name, double seconds,
             const std::string& content = "") {
    const bool animated = scene == "Game610GameSence2";
    const BannerEffects::Keys& keys = animated ? BannerEffects::animatedKeys() : BannerEffects::scrollingKeys();
    s.seedSettings([&] {
        GameSetting::set(keys.dotMatrix, looks.dot);
        GameSetting::set(keys.ledSize, looks.ledSize);
        GameSetting::set(keys.glow, looks.glow);
        GameSetting::set(keys.mirror, looks.mirror);
        if (!content.empty())
            GameSetting::set(animated ? GameSetting::userInputContentStr2 : GameSetting::userInputContentStr, content);
    });
    std::string script = tavrelrun::openWait();
    script += "tap " + tavrelrun::at(0.70, 0.08, win.w, win.h) + "\n";
    script += "wait " + std::to_string(seconds) + "\nshot " + s.out(name) + "\n";
    EXPECT_EQ(s.run(script, win.w, win.h, scene), 0) << s.errors();
    return load(s.out(name));
}

// The fresh install's colours: red text on background 9 (black).
const stage::Color3B kRed(255, 0, 0);
const stage::Color3B kBlack(0, 0, 0);

class LedLooksRun : public ::testing::TestWithParam<Win> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }
};

// Dot-matrix: the whole screen a grid of faint unlit LEDs, the text lit LEDs in its colour, each
// LED a round dot (the corners between lit LEDs stay background), the grid's pitch from the LED
// size and the font size; both text screens.
TEST_P(LedLooksRun, DotMatrixLightsRoundLedsOnAGridOfUnlitOnes) {
    const Win win = GetParam();
    struct Case {
        const char* scene;
        float fontSize;  // design units, times the screen's own text scale
        double seconds;
    };
    for (const Case& c : {Case{"Game610GameSence", 220.f, 3.0}, Case{"Game610GameSence2", 200.f * 0.5f, 0.5}}) {
        SCOPED_TRACE(c.scene);
        for (int ledSize : {1, 3}) {
            SCOPED_TRACE(ledSize);
            Session s;
            const Picture p = shot(s, c.scene, win, Looks{1, ledSize, 0, 0}, "dot.png", c.seconds);
            ASSERT_EQ(p.w, win.w);
            const int pitch = BannerEffects::pitchFor(ledSize, c.fontSize * float(win.h) / 480.f);
            const stage::Color3B unlit = LedPainter::unlitColour(kBlack);
            int lit = 0, dim = 0;
            for (int j = 0; (j + 1) * pitch <= win.h; ++j) {
                for (int i = 0; (i + 1) * pitch <= win.w; ++i) {
                    const int cx = i * pitch + pitch / 2, cy = win.h - 1 - (j * pitch + pitch / 2);
                    const stage::Color3B centre = p.at(cx, cy);
                    // Cells are counted from the bottom left; a cell's corner is background.
                    EXPECT_TRUE(same(p.at(i * pitch, win.h - 1 - j * pitch), kBlack)) << i << "," << j;
                    if (same(centre, kRed)) {
                        ++lit;
                    } else {
                        EXPECT_TRUE(same(centre, unlit)) << "cell " << i << "," << j << " is neither lit nor unlit";
                        ++dim;
                    }
                }
            }
            EXPECT_GT(lit, 20);
            EXPECT_GT(dim, lit);
        }
    }
}

// An emoji lights its LEDs in its own colours, the rest of the text in the text colour.
TEST_P(LedLooksRun, EmojiLightInTheirOwnColours) {
    const Win win = GetParam();
    Session s;
    const Picture p = shot(s, "Game610GameSence2", win, Looks{1, 1, 0, 0}, "emoji.png", 0.5, "A\xF0\x9F\x98\x80");
    const int pitch = BannerEffects::pitchFor(1, 100.f * float(win.h) / 480.f);
    int red = 0, own = 0;
    for (int j = 0; (j + 1) * pitch <= win.h; ++j) {
        for (int i = 0; (i + 1) * pitch <= win.w; ++i) {
            const stage::Color3B c = p.at(i * pitch + pitch / 2, win.h - 1 - (j * pitch + pitch / 2));
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (same(c, kRed))
                ++red;
            else if (hi - lo > 60 && c.g > 100)
                ++own;  // the smiley's yellow
        }
    }
    EXPECT_GT(red, 10) << "the letter";
    EXPECT_GT(own, 10) << "the emoji";
}

// Glow: a halo of the text colour around the text, nowhere else.
TEST_P(LedLooksRun, GlowTintsOnlyAroundTheText) {
    const Win win = GetParam();
    Session plainRun, glowRun;
    const Picture plain = shot(plainRun, "Game610GameSence", win, Looks{}, "plain.png", 3.0);
    const Picture glow = shot(glowRun, "Game610GameSence", win, Looks{0, 2, 1, 0}, "glow.png", 3.0);
    ASSERT_EQ(plain.px.size(), glow.px.size());
    int halo = 0, top = win.h, bottom = 0;
    for (int y = 0; y < win.h; ++y)
        for (int x = 0; x < win.w; ++x) {
            const stage::Color3B a = plain.at(x, y), b = glow.at(x, y);
            if (same(a, b)) continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (same(a, kBlack)) {
                EXPECT_EQ(b.g, 0);  // red glow: only the red channel rises
                EXPECT_EQ(b.b, 0);
                ++halo;
            }
        }
    EXPECT_GT(halo, 1000);
    // Within the text's line and a margin, in the middle band of the screen.
    EXPECT_GT(top, win.h / 8);
    EXPECT_LT(bottom, win.h - win.h / 8);
}

// Mirror: the exact horizontal flip of the unmirrored screen, plain, in dot-matrix and with glow,
// on both text screens.
TEST_P(LedLooksRun, MirrorIsTheExactFlip) {
    const Win win = GetParam();
    struct Case {
        const char* scene;
        Looks looks;
    };
    for (const Case& c : {Case{"Game610GameSence", Looks{}}, Case{"Game610GameSence", Looks{1, 2, 1, 0}},
                          Case{"Game610GameSence2", Looks{1, 3, 0, 0}}}) {
        SCOPED_TRACE(std::string(c.scene) + (c.looks.dot ? " dot-matrix" : " plain"));
        Session a, b;
        Looks mirrored = c.looks;
        mirrored.mirror = 1;
        const Picture plain = shot(a, c.scene, win, c.looks, "a.png", 2.3);
        const Picture flipped = shot(b, c.scene, win, mirrored, "b.png", 2.3);
        ASSERT_EQ(plain.px.size(), flipped.px.size());
        long wrong = 0, text = 0;
        for (int y = 0; y < win.h; ++y)
            for (int x = 0; x < win.w; ++x) {
                if (!same(plain.at(x, y), flipped.at(win.w - 1 - x, y))) ++wrong;
                if (same(plain.at(x, y), kRed)) ++text;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(text, 100) << "something of the text on screen";
    }
}

// The controls: on the screen, clear of every other control of the panel, readable (their titles
// in the panel's title size), at both phone sizes and the resizable window's; each does what it
// says, and what it stored is there after a restart.
TEST_P(LedLooksRun, ControlsSitClearWorkAndAreKept) {
    const Win win = GetParam();
    for (const char* scene : {"Game610GameSence", "Game610GameSence2"}) {
        SCOPED_TRACE(scene);
        const bool animated = std::string(scene) == "Game610GameSence2";
        Session s;
        auto tapAt = [&](double fx, double fy) { return "tap " + tavrelrun::at(fx, fy, win.w, win.h) + "\n"; };
        std::string script = tavrelrun::openWait() + "tree " + s.out("before.json") + "\n";
        script += tapAt(0.22, 0.92) + tapAt(0.35, 0.92) + tapAt(0.48, 0.92);  // dot-matrix, glow, mirror on
        script += tapAt(0.93, 0.575) + tapAt(0.83, 0.455);                    // large LEDs, slow blink
        script += "settings " + s.out("settings.json") + "\n";
        ASSERT_EQ(s.run(script, win.w, win.h, scene), 0) << s.errors();

        const Json tree = s.json("before.json");
        const Json* layer = tavrelrun::layerOf(tree, scene);
        ASSERT_NE(layer, nullptr);
        std::vector<const Json*> controls = tavrelrun::findAll(*layer, [](const Json& n) {
            const std::string k = n["kind"].str;
            return n["visible"].b && (k == "button" || k == "edit_box" ||
                                      (k == "sprite" && n["picture"].str.rfind("game610_title", 0) == 0));
        });
        std::vector<std::string> ours;
        for (const char* key :
             {"game610_looks_dot", "game610_looks_glow", "game610_looks_mirror", "game610_led_1", "game610_led_2",
              "game610_led_3", "game610_blink_0", "game610_blink_1", "game610_blink_2"})
            ours.push_back(text(key));
        if (!animated) ours.push_back(text("game610_record"));  // the scrolling banner's record button
        int found = 0;
        for (const Json* c : controls) {
            const bool mine = std::find(ours.begin(), ours.end(), (*c)["text"].str) != ours.end() ||
                              (*c)["picture"].str == "game610_title8.png";
            if (!mine) continue;
            ++found;
            const tavrelrun::Box b = tavrelrun::boxOf(*c);
            SCOPED_TRACE((*c)["text"].str + (*c)["picture"].str);
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.x + b.w, win.w);
            EXPECT_LE(b.y + b.h, win.h);
            EXPECT_GE(b.h, 30.0 * win.h / 480 - 1) << "large enough to read and to tap";
            for (const Json* other : controls) {
                if (other == c) continue;
                const tavrelrun::Box o = tavrelrun::boxOf(*other);
                const bool apart = b.x + b.w <= o.x || o.x + o.w <= b.x || b.y + b.h <= o.y || o.y + o.h <= b.y;
                EXPECT_TRUE(apart) << "on top of " << (*other)["text"].str << (*other)["picture"].str;
            }
        }
        EXPECT_EQ(found, animated ? 10 : 11);

        const BannerEffects::Keys& keys = animated ? BannerEffects::animatedKeys() : BannerEffects::scrollingKeys();
        const Json settings = s.json("settings.json");
        EXPECT_EQ(settings[keys.dotMatrix.name].num, 1);
        EXPECT_EQ(settings[keys.glow.name].num, 1);
        EXPECT_EQ(settings[keys.mirror.name].num, 1);
        EXPECT_EQ(settings[keys.ledSize.name].num, 3);
        EXPECT_EQ(settings[keys.blink.name].num, 1);

        // A restart shows the choices: the switches lit, the chosen LED size and blink greyed.
        ASSERT_EQ(s.run(tavrelrun::openWait() + "tree " + s.out("after.json") + "\n", win.w, win.h, scene), 0);
        const Json again = s.json("after.json");
        auto button = [&](const char* key) {
            const std::string title = text(key);
            auto nodes = tavrelrun::findAll(
                again, [&](const Json& n) { return n["kind"].str == "button" && n["text"].str == title; });
            EXPECT_EQ(nodes.size(), 1u) << key;
            return nodes.empty() ? Json() : *nodes[0];
        };
        for (const char* key : {"game610_looks_dot", "game610_looks_glow", "game610_looks_mirror"})
            EXPECT_EQ(button(key)["picture"].str, "game610_btn_bg_on.png") << key;
        EXPECT_FALSE(button("game610_led_3")["enabled"].b);
        EXPECT_TRUE(button("game610_led_2")["enabled"].b);
        EXPECT_FALSE(button("game610_blink_1")["enabled"].b);
        EXPECT_TRUE(button("game610_blink_0")["enabled"].b);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LedLooksRun, ::testing::Values(Win{800, 480}, Win{2400, 1080}, Win{1000, 600}),
                         [](const auto& test) {
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

}  // namespace
