// The banner's passes: the arithmetic of one pass, the passes the screen really runs (both ways,
// an empty text, a text far wider than the window), and a damaged settings store.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/app/display/InProcessScreen.h"
#include "app/display/Game610GameSence.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

namespace {

using Pass = Game610GameSence::Pass;

struct PassCase {
    const char* name;
    float winWidth, bannerWidth;
    int way;
    float speedIndex;
    Pass expected;
};

class PassArithmetic : public ::testing::TestWithParam<PassCase> {};

TEST_P(PassArithmetic, StartEndSpeedAndDuration) {
    const PassCase& c = GetParam();
    const Pass p = Game610GameSence::computePass(c.winWidth, c.bannerWidth, c.way, c.speedIndex);
    EXPECT_FLOAT_EQ(p.startX, c.expected.startX);
    EXPECT_FLOAT_EQ(p.endX, c.expected.endX);
    EXPECT_FLOAT_EQ(p.speed, c.expected.speed);
    EXPECT_NEAR(p.duration, c.expected.duration, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Passes, PassArithmetic,
                         ::testing::Values(
                             // start, end, speed, duration = (W + w) / v
                             PassCase{"LeftDesignWidth", 800, 600, 1, 2, {1100, -300, 140, 10}},
                             PassCase{"RightDesignWidth", 800, 600, 2, 2, {-300, 1100, 140, 10}},
                             PassCase{"LeftWideWindow", 1600, 600, 1, 2, {1900, -300, 280, 2200.f / 280.f}},
                             PassCase{"EmptyTextLeft", 2400, 0, 1, 1, {2400, 0, 180, 2400.f / 180.f}},
                             PassCase{"EmptyTextRight", 800, 0, 2, 3, {0, 800, 300, 800.f / 300.f}},
                             PassCase{"TextFarWiderLeft", 800, 10000, 1, 4, {5800, -5000, 600, 18}},
                             PassCase{"TextFarWiderRight", 2400, 30000, 2, 4, {-15000, 17400, 1800, 32400.f / 1800.f}},
                             // A way other than right moves left; an index outside the speed table moves 4 units a
                             // second whatever the window.
                             PassCase{"OtherWayMovesLeft", 800, 200, 7, 2, {900, -100, 140, 1000.f / 140.f}},
                             PassCase{"OtherSpeedIndex", 2400, 0, 1, 9, {2400, 0, 4, 600}},
                             PassCase{"FractionalSpeedIndex", 800, 0, 2, 2.5f, {0, 800, 4, 200}},
                             PassCase{"ZeroSpeedIndex", 800, 400, 1, 0, {1000, -200, 4, 300}}),
                         [](const auto& test) { return std::string(test.param.name); });

// The passes the screen runs with the stored text and way: the banner starts just outside one
// edge, crosses the middle at half the pass, and the next pass starts again from the same edge
// with the time carried over.
struct ScreenPassCase {
    const char* name;
    float w, h;
    std::string text;
    int way;
};

class ScreenPasses : public ::testing::TestWithParam<ScreenPassCase> {};

std::string wideText() {
    std::string s;
    for (int i = 0; i < 12; ++i) s += "欢迎光临 Welcome ";
    return s;
}

TEST_P(ScreenPasses, StartMiddleAndNextPass) {
    const ScreenPassCase& c = GetParam();
    inprocess::Screens screens(stage::Size(c.w, c.h));
    GameSetting::set(GameSetting::userInputContentStr, c.text);
    GameSetting::set(GameSetting::userSelectdWayIndex, c.way);
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getString(), c.text);
    EXPECT_FLOAT_EQ(banner->getSystemFontSize(), 220.f);

    const float w = banner->getBoundingBox().size.width;
    if (c.text.empty()) {
        EXPECT_FLOAT_EQ(w, 0.f);
    } else if (c.text.size() > 100) {
        EXPECT_GT(w, 3 * c.w) << "not wider than the window";
    }
    const Pass p = Game610GameSence::computePass(c.w, w, c.way, 2);
    EXPECT_FLOAT_EQ(p.speed, 140.f * c.w / 800.f);
    EXPECT_FLOAT_EQ(p.startX, c.way == 2 ? -w / 2 : c.w + w / 2);
    EXPECT_FLOAT_EQ(banner->getPositionX(), p.startX);
    EXPECT_FLOAT_EQ(banner->getPositionY(), c.h / 2);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);

    const float frame = 0.025f;
    const int half = static_cast<int>(std::lround(p.duration / 2 / frame));
    screens.frames(half, frame);
    const float elapsed = half * frame;
    const float direction = c.way == 2 ? 1.f : -1.f;
    EXPECT_NEAR(banner->getPositionX(), p.startX + direction * p.speed * elapsed, p.speed * 0.001f + 0.05f);

    // Past the end of the pass by a few frames: the next pass has started from the same edge. It
    // starts moving with the frame after the one in which the pass ended, so it trails the ideal
    // position by less than one frame's travel.
    const int rest = static_cast<int>(std::ceil((p.duration - elapsed) / frame)) + 4;
    screens.frames(rest, frame);
    const float intoNext = (half + rest) * frame - p.duration;
    const float travelled = direction * (banner->getPositionX() - p.startX);
    EXPECT_LE(travelled, p.speed * intoNext + 0.05f);
    EXPECT_GE(travelled, p.speed * (intoNext - frame) - 0.05f);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(banner->getString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(RealPasses, ScreenPasses,
                         ::testing::Values(ScreenPassCase{"EmptyLeft800", 800, 480, "", 1},
                                           ScreenPassCase{"EmptyRight2400", 2400, 1080, "", 2},
                                           ScreenPassCase{"WideLeft800", 800, 480, wideText(), 1},
                                           ScreenPassCase{"WideRight2400", 2400, 1080, wideText(), 2},
                                           ScreenPassCase{"ShortRight800", 800, 480, "Hi", 2}),
                         [](const auto& test) { return std::string(test.param.name); });

// The panel's button whose position is the design point (fx, fy).
stage::ui::Button* buttonAt(stage::Node* panel, float fx, float fy) {
    for (stage::Node* child : panel->getChildren()) {
        auto* b = dynamic_cast<stage::ui::Button*>(child);
        if (b && std::fabs(b->getPositionX() - fx * 800.f) < 0.5f && std::fabs(b->getPositionY() - fy * 480.f) < 0.5f)
            return b;
    }
    return nullptr;
}

// A way chosen in mid-pass replaces the running pass: one move runs, and the old pass's end does
// not restart the new one.
TEST(MidPassChange, ReplacesTheRunningPass) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    auto* panel = inprocess::Screens::childOfKind(layer, "layout");
    ASSERT_TRUE(banner && panel);
    const float w = banner->getBoundingBox().size.width;
    const float oldPassEnd = Game610GameSence::computePass(800, w, 1, 2).duration;

    screens.frames(80);  // 2 s into the first pass
    stage::ui::Button* right = buttonAt(panel, 0.35f, 0.80f);
    ASSERT_NE(right, nullptr);
    screens.tap(right);
    EXPECT_FLOAT_EQ(banner->getPositionX(), -w / 2);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);

    // Half a second past the moment the first pass would have ended.
    const int frames = static_cast<int>(std::lround((oldPassEnd + 0.5f - 2.025f) / 0.025f));
    screens.frames(frames);
    const float sinceTap = frames * 0.025f;
    EXPECT_NEAR(banner->getPositionX(), -w / 2 + 140.f * sinceTap, 0.1f);
    EXPECT_EQ(banner->getNumberOfRunningActions(), 1u);
}

// A damaged store (way 7, font size 0, speed 9, colours 11): the screen shows the defaults for this
// visit, without changing the store.
TEST(DamagedStore, OutOfRangeIndexesShowTheDefaults) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto& store = stage::SettingsStore::instance();
    store.setIntegerForKey(GameSetting::userSelectdWayIndex.name, 7);
    store.setIntegerForKey(GameSetting::userSelectdFontSizeIndex.name, 0);
    store.setIntegerForKey(GameSetting::userSelectdSpeedIndex.name, 9);
    store.setIntegerForKey(GameSetting::userSelectdFontColorIndex.name, 11);
    store.setIntegerForKey(GameSetting::userSelectdBgColorIndex.name, 11);

    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    auto* background = inprocess::Screens::childOfKind<stage::Sprite>(layer, "sprite");
    auto* panel = inprocess::Screens::childOfKind(layer, "layout");
    ASSERT_TRUE(banner && background && panel);

    EXPECT_FLOAT_EQ(banner->getSystemFontSize(), 220.f);
    EXPECT_EQ(banner->getColor(), stage::Color3B(255, 0, 0));
    EXPECT_EQ(background->getFileName(), "game610_bg9.png");
    const float w = banner->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(banner->getPositionX(), 800.f + w / 2);
    screens.frames(40);
    EXPECT_NEAR(banner->getPositionX(), 800.f + w / 2 - 140.f, 0.05f);

    const float optionX[4] = {0.22f, 0.35f, 0.48f, 0.61f};
    for (int i = 0; i < 2; ++i) EXPECT_EQ(buttonAt(panel, optionX[i], 0.80f)->isEnabled(), i != 0) << "way " << i + 1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(buttonAt(panel, optionX[i], 0.68f)->isEnabled(), i != 1) << "size " << i + 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(buttonAt(panel, optionX[i], 0.56f)->isEnabled(), i != 1) << "speed " << i + 1;
    for (int i = 1; i <= 10; ++i) {
        const float fx = (5.f * i + 14.f) / 100.f;
        const std::string n = std::to_string(i);
        EXPECT_EQ(buttonAt(panel, fx, 0.44f)->getNormalFile(),
                  "game610_btn_color" + n + (i == 1 ? "_select.png" : ".png"));
        EXPECT_EQ(buttonAt(panel, fx, 0.32f)->getNormalFile(),
                  "game610_btn_color" + n + (i == 9 ? "_select.png" : ".png"));
    }
    // Both colour rows still have ten buttons: no entry was made for colour 11.
    int colourButtons = 0;
    for (stage::Node* child : panel->getChildren())
        if (auto* b = dynamic_cast<stage::ui::Button*>(child);
            b && b->getNormalFile().find("btn_color") != std::string::npos)
            ++colourButtons;
    EXPECT_EQ(colourButtons, 20);

    // Choosing again replaces the damaged value.
    screens.tap(buttonAt(panel, optionX[2], 0.68f));
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdFontSizeIndex.name, -1), 3);
    EXPECT_FLOAT_EQ(banner->getSystemFontSize(), 310.f);
    // The rest of the store is as it was.
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdWayIndex.name, -1), 7);
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdSpeedIndex.name, -1), 9);
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdFontColorIndex.name, -1), 11);
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdBgColorIndex.name, -1), 11);
}

// Each font size and font colour button shows the banner in its size and colour at once.
TEST(BannerChoices, EverySizeAndColourOfTheirTables) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto* layer = screens.open<Game610GameSence>(Game610GameSence::createScene());
    ASSERT_NE(layer, nullptr);
    auto* banner = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    auto* panel = inprocess::Screens::childOfKind(layer, "layout");
    ASSERT_TRUE(banner && panel);
    const struct {
        int index;
        float size;
    } sizes[] = {{1, 130.f}, {3, 310.f}, {2, 220.f}};
    const float optionX[3] = {0.22f, 0.35f, 0.48f};
    for (const auto& c : sizes) {
        screens.tap(buttonAt(panel, optionX[c.index - 1], 0.68f));
        EXPECT_FLOAT_EQ(banner->getSystemFontSize(), c.size) << "size " << c.index;
    }
    const stage::Color3B colours[10] = {{255, 0, 0},   {12, 254, 1},  {245, 254, 1}, {1, 144, 254}, {1, 251, 254},
                                        {197, 1, 254}, {254, 179, 1}, {254, 1, 150}, {0, 0, 0},     {255, 255, 255}};
    // From the last to the first, so that colour 1 (the fresh install's) is a change too.
    for (int i = 10; i >= 1; --i) {
        screens.tap(buttonAt(panel, (5.f * i + 14.f) / 100.f, 0.44f));
        EXPECT_EQ(banner->getColor(), colours[i - 1]) << "colour " << i;
    }
}

}  // namespace
