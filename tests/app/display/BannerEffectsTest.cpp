// The LED looks inside the test process, where frames are stepped by hand at any refresh rate:
// blink alternates at its rate in seconds, the dot-matrix banner moves by whole LEDs at the pass's
// speed, a look chosen in mid-pass leaves the pass running, and the stored choices come back after
// a restart of the store and read as off when damaged.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <cmath>
#include <string>

#include "tests/app/display/InProcessScreen.h"
#include "app/display/BannerEffects.h"
#include "app/display/Game610GameSence.h"
#include "app/display/Game610GameSence2.h"
#include "app/shell/GameSetting.h"
#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/ui/Layout.h"

namespace {

// Refresh rates of real screens: the app's own 40, and 60, 90, 120 and 144 Hz.
const double kRates[] = {40, 60, 90, 120, 144};

TEST(LedLooksTiming, BlinkAlternatesAtItsRateAtAnyRefreshRate) {
    for (double hz : kRates) {
        for (int blink : {1, 2}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, blink " + std::to_string(blink));
            inprocess::Screens screens(stage::Size(800, 480));
            auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
            ASSERT_NE(layer, nullptr);
            layer->looks().setBlink(blink);
            stage::Node* holder = layer->looks().holder();
            ASSERT_NE(holder, nullptr);
            const double period = BannerEffects::blinkSeconds(blink);
            const float dt = static_cast<float>(1.0 / hz);
            int changes = 0;
            bool was = holder->isVisible();
            const int frames = static_cast<int>(std::lround(3.0 * hz));
            for (int n = 1; n <= frames; ++n) {
                screens.frames(1, dt);
                const double t = n * double(dt);
                const double into = std::fmod(t, period);
                // Hidden for the first half of each blink, shown for the second; a frame that
                // lands on a turn may fall either side.
                const double edge = std::min({into, std::fabs(into - period / 2), period - into});
                if (edge > 1e-4) {
                    EXPECT_EQ(holder->isVisible(), into >= period / 2) << "at " << t << " s";
                }
                if (holder->isVisible() != was) ++changes;
                was = holder->isVisible();
            }
            // Two changes a blink over the 3 s, and the first at the start.
            EXPECT_NEAR(changes, 2.0 * 3.0 / period + 1, 1.0);
            // The text itself stays: only its holder blinks, its glyphs drawn by the holder's copy.
            auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
            ASSERT_NE(banner, nullptr);
            EXPECT_TRUE(banner->isVisible());
            EXPECT_EQ(banner->getTextColor().a, 0);
            auto* twin = inprocess::Screens::childOfKind<stage::Label>(holder, "label");
            ASSERT_NE(twin, nullptr);
            EXPECT_EQ(twin->getString(), banner->getString());
            EXPECT_EQ(twin->getTextColor().a, 255);
        }
    }
}

// Dot-matrix: the banner jumps one LED at a time, each jump after the same span of seconds
// (pitch / speed), wherever the frames fall.
TEST(LedLooksTiming, DotMatrixBannerMovesByWholeLedsInTime) {
    for (double hz : kRates) {
        for (int ledSize : {1, 3}) {
            SCOPED_TRACE(std::to_string(hz) + " Hz, LED size " + std::to_string(ledSize));
            inprocess::Screens screens(stage::Size(2400, 1080));
            GameSetting::set(GameSetting::userSelectdDotMatrixIndex, 1);
            GameSetting::set(GameSetting::userSelectdLedSizeIndex, ledSize);
            auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
            ASSERT_NE(layer, nullptr);
            auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
            ASSERT_NE(banner, nullptr);
            const Game610GameSence::Pass pass = layer->currentPass();
            const float pitch = layer->looks().step();
            ASSERT_EQ(pitch, float(BannerEffects::pitchFor(ledSize, 220.f * 1080.f / 480.f)));
            EXPECT_FLOAT_EQ(banner->getPositionX(), pass.startX);
            const float dt = static_cast<float>(1.0 / hz);
            std::set<float> places;
            for (int n = 1; n <= static_cast<int>(hz * 2); ++n) {
                screens.frames(1, dt);
                const double t = n * double(dt);
                const double leds = pass.speed * t / pitch;  // LEDs travelled at this time
                const double frac = leds - std::floor(leds);
                if (std::fabs(frac - 0.5) < 1e-3) continue;  // on a jump
                const double travelled = pass.startX - banner->getPositionX();
                EXPECT_NEAR(travelled, std::round(leds) * pitch, 0.02) << "at " << t << " s";
                places.insert(banner->getPositionX());
            }
            // One place for every LED it went past.
            EXPECT_GE(places.size(), static_cast<size_t>(pass.speed * 2 / pitch));
        }
    }
}

// Every look chosen in mid-pass applies at once and leaves the pass where it was.
TEST(LedLooksTiming, ALookChosenInMidPassKeepsThePassGoing) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(banner, nullptr);
    const Game610GameSence::Pass pass = layer->currentPass();
    BannerEffects& looks = layer->looks();
    auto* background = inprocess::Screens::childOfKind<stage::Sprite>(layer, "sprite");
    ASSERT_NE(background, nullptr);
    int frames = 40;
    screens.frames(40);
    const auto choose = [&](const char* what, const std::function<void()>& change) {
        SCOPED_TRACE(what);
        change();
        screens.frames(4);
        frames += 4;
        const double t = frames * 0.025;
        // Smoothly or by whole LEDs, the banner is where the pass has brought it.
        EXPECT_NEAR(pass.startX - banner->getPositionX(), pass.speed * t, looks.step() / 2 + 0.05);
    };
    choose("dot-matrix", [&] { looks.setDotMatrix(true); });
    EXPECT_FALSE(background->isVisible());
    EXPECT_EQ(banner->getTextColor().a, 0);
    choose("LED size", [&] { looks.setLedSize(3); });
    choose("glow", [&] { looks.setGlow(true); });
    choose("mirror", [&] { looks.setMirror(true); });
    EXPECT_FLOAT_EQ(layer->getScaleX(), -1.f);
    choose("blink", [&] { looks.setBlink(2); });
    choose("all off", [&] {
        looks.setDotMatrix(false);
        looks.setGlow(false);
        looks.setMirror(false);
        looks.setBlink(0);
    });
    // Everything off: the screen's nodes as they were without the looks.
    EXPECT_TRUE(background->isVisible());
    EXPECT_EQ(banner->getTextColor().a, 255);
    EXPECT_EQ(looks.holder(), nullptr);
    EXPECT_TRUE(banner->getChildren().empty());
    EXPECT_FLOAT_EQ(layer->getScaleX(), 1.f);
    EXPECT_EQ(layer->getChildren().size(), 3u) << "background, banner, panel";
}

// The animated text keeps its own action (here its own blink) and its looks apart.
TEST(LedLooksTiming, AnimatedTextKeepsItsActionUnderTheLooks) {
    inprocess::Screens screens(stage::Size(800, 480));
    GameSetting::set(GameSetting::userSelectdFontActionIndex2, Game610GameSence2::kSpin);
    GameSetting::set(GameSetting::userSelectdDotMatrixIndex2, 1);
    GameSetting::set(GameSetting::userSelectdBlinkIndex2, 1);
    auto* layer = screens.open<Game610GameSence2>(Game610GameSence2::createScene());
    ASSERT_NE(layer, nullptr);
    auto* text = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(text, nullptr);
    screens.frames(18);  // 0.45 s into the spin, in the hidden half of the first blink
    EXPECT_NEAR(text->getRotation(), 90.f, 0.5f);
    ASSERT_NE(layer->looks().holder(), nullptr);
    EXPECT_FALSE(layer->looks().holder()->isVisible());
    EXPECT_TRUE(text->isVisible());
    // The lit LEDs turn with the text: they are under it.
    EXPECT_GE(layer->looks().holder()->getChildren().size(), 1u);
    EXPECT_EQ(layer->looks().holder()->getParent(), text);
}

// Stored choices: read back after the store is closed and opened again (a restart); a damaged
// value (out of range, at the edges of int, not a number) reads as off, a damaged LED size as the
// middle one.
TEST(LedLooksStore, ChoicesSurviveARestartAndDamageReadsAsOff) {
    struct Case {
        const char* name;
        int dot, size, glow, mirror, blink;
        BannerEffects::Choice expected;
    };
    const Case cases[] = {
        {"all on", 1, 3, 1, 1, 2, {true, 3, true, true, 2}},
        {"slow blink, small LEDs", 0, 1, 0, 0, 1, {false, 1, false, false, 1}},
        {"out of range", 2, 4, -1, 7, 3, {false, 2, false, false, 0}},
        {"edges of int", INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MIN, {false, 2, false, false, 0}},
    };
    for (const BannerEffects::Keys* keys : {&BannerEffects::scrollingKeys(), &BannerEffects::animatedKeys()}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(keys->dotMatrix.name) + ": " + c.name);
            inprocess::Screens screens(stage::Size(800, 480));
            GameSetting::set(keys->dotMatrix, c.dot);
            GameSetting::set(keys->ledSize, c.size);
            GameSetting::set(keys->glow, c.glow);
            GameSetting::set(keys->mirror, c.mirror);
            GameSetting::set(keys->blink, c.blink);
            screens.restart();
            const BannerEffects::Choice got = BannerEffects::read(*keys);
            EXPECT_EQ(got.dotMatrix, c.expected.dotMatrix);
            EXPECT_EQ(got.ledSize, c.expected.ledSize);
            EXPECT_EQ(got.glow, c.expected.glow);
            EXPECT_EQ(got.mirror, c.expected.mirror);
            EXPECT_EQ(got.blink, c.expected.blink);
        }
    }
    // Not a number at all.
    inprocess::Screens screens(stage::Size(800, 480));
    for (const char* key : {"userSelectdDotMatrixIndex", "userSelectdLedSizeIndex", "userSelectdGlowIndex",
                            "userSelectdMirrorIndex", "userSelectdBlinkIndex"})
        stage::SettingsStore::instance().setStringForKey(key, "on");
    const BannerEffects::Choice got = BannerEffects::read(BannerEffects::scrollingKeys());
    EXPECT_FALSE(got.dotMatrix || got.glow || got.mirror || got.blink != 0);
    EXPECT_EQ(got.ledSize, 2);
}

// A fresh install: every look off, and the screens' nodes exactly as without the looks.
TEST(LedLooksStore, AFreshInstallHasEveryLookOff) {
    inprocess::Screens screens(stage::Size(800, 480));
    for (const BannerEffects::Keys* keys : {&BannerEffects::scrollingKeys(), &BannerEffects::animatedKeys()}) {
        const BannerEffects::Choice c = BannerEffects::read(*keys);
        EXPECT_FALSE(c.dotMatrix || c.glow || c.mirror || c.blink != 0);
        EXPECT_EQ(c.ledSize, 2);
    }
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->getChildren().empty());
    EXPECT_EQ(banner->getTextColor().a, 255);
    EXPECT_FLOAT_EQ(layer->getScaleX(), 1.f);
    EXPECT_EQ(layer->looks().step(), 0.f);
}

}  // namespace

namespace {

// On a mirrored screen the panel and a notice read the right way: their drawing is turned back.
TEST(LedLooksMirror, PanelAndNoticeStayReadable) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    layer->looks().setMirror(true);
    auto* panel = inprocess::Screens::childOfKind(layer, "layout");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->getNodeToWorldTransform().a, 0.f);
    stage::Node* notice = SceneFrame::showNotice(layer, stage::Size(800, 480), "notice", 0.5f);
    ASSERT_NE(notice, nullptr);
    EXPECT_GT(notice->getNodeToWorldTransform().a, 0.f);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(banner, nullptr);
    EXPECT_LT(banner->getNodeToWorldTransform().a, 0.f) << "the banner itself is mirrored";
}

}  // namespace
