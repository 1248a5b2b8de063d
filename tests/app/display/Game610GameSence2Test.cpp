// The animated text screen, the colour screen and the mode list in the test process: the reset
// that startAction makes between any two actions, and a damaged settings store (every key of both
// screens out of its range) and a mode list asked for an item it does not have.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/app/display/InProcessScreen.h"
#include "app/display/Game610GameSence2.h"
#include "app/display/Game610GameSence3.h"
#include "app/display/GateSence.h"
#include "app/shell/GameSetting.h"
#include "stage/action/Action.h"
#include "stage/base/Ref.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/ListView.h"

namespace {

// The panel's buttons at a design row, left to right.
std::vector<stage::ui::Button*> rowOf(stage::Node* panel, float fy) {
    std::vector<stage::ui::Button*> out;
    for (stage::Node* child : panel->getChildren())
        if (auto* b = dynamic_cast<stage::ui::Button*>(child); b && std::fabs(b->getPositionY() - fy * 480.f) < 0.5f)
            out.push_back(b);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->getPositionX() < b->getPositionX(); });
    return out;
}

struct ResetCase {
    const char* name;
    int from;  // the action running first
    int to;    // then started (any index)
};

class StartActionReset : public ::testing::TestWithParam<ResetCase> {};

// Whatever the first action left (turned, scaled, faded, hidden, lifted), the next one starts from
// the resting state: centred, 0.5 times the window scale, upright, opaque, visible; an index
// outside 2 to 6 leaves it standing still there.
TEST_P(StartActionReset, FromAnyStateToTheRestingState) {
    const ResetCase& c = GetParam();
    const stage::Size window(2400, 1080);
    inprocess::Screens screens(window);
    GameSetting::set(GameSetting::userSelectdFontActionIndex2, c.from);
    auto* layer = screens.open<Game610GameSence2>(Game610GameSence2::createScene());
    ASSERT_NE(layer, nullptr);
    auto* text = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    ASSERT_NE(text, nullptr);
    const float sx = 0.5f * 2400 / 800, sy = 0.5f * 1080 / 480;
    screens.frames(5);  // 0.125 s in: blink hidden, pulse grown, spin turned, hop lifted, fade faded
    const bool moved = text->getRotation() != 0.f || text->getScaleX() != sx || text->getOpacity() != 255 ||
                       !text->isVisible() || text->getPositionY() != 540.f;
    EXPECT_EQ(moved, c.from >= 2 && c.from <= 6) << "the first action did nothing";

    layer->startAction(c.to);
    EXPECT_FLOAT_EQ(text->getRotation(), 0.f);
    EXPECT_FLOAT_EQ(text->getScaleX(), sx);
    EXPECT_FLOAT_EQ(text->getScaleY(), sy);
    EXPECT_EQ(text->getOpacity(), 255);
    EXPECT_TRUE(text->isVisible());
    EXPECT_FLOAT_EQ(text->getPositionX(), 1200.f);
    EXPECT_FLOAT_EQ(text->getPositionY(), 540.f);
    const bool runs = c.to >= 2 && c.to <= 6;
    EXPECT_EQ(text->getNumberOfRunningActions(), runs ? 1u : 0u);
    // One frame on, only the new action has had its effect.
    screens.frames(1);
    switch (c.to) {
        case 2: EXPECT_FALSE(text->isVisible()); break;
        case 3: EXPECT_NEAR(text->getScaleX(), sx * (1.f + 0.1f / 24.f), 1e-4f); break;
        case 4: EXPECT_NEAR(text->getRotation(), 5.f, 1e-3f); break;
        case 5: EXPECT_GT(text->getPositionY(), 540.f); break;
        case 6: EXPECT_LT(text->getOpacity(), 255); break;
        default:
            EXPECT_FLOAT_EQ(text->getRotation(), 0.f);
            EXPECT_FLOAT_EQ(text->getScaleX(), sx);
            EXPECT_EQ(text->getOpacity(), 255);
            EXPECT_TRUE(text->isVisible());
            EXPECT_FLOAT_EQ(text->getPositionY(), 540.f);
    }
    if (c.to != 2) {
        EXPECT_TRUE(text->isVisible());
    }
    if (c.to != 4) {
        EXPECT_FLOAT_EQ(text->getRotation(), 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, StartActionReset,
                         ::testing::Values(ResetCase{"SpinToBlink", 4, 2}, ResetCase{"BlinkToPulse", 2, 3},
                                           ResetCase{"PulseToSpin", 3, 4}, ResetCase{"FadeToHop", 6, 5},
                                           ResetCase{"HopToFade", 5, 6}, ResetCase{"SpinToStill", 4, 1},
                                           ResetCase{"PulseToOutOfRange", 3, 7}, ResetCase{"FadeToZero", 6, 0},
                                           ResetCase{"StillToSpin", 1, 4}, ResetCase{"BlinkToBlink", 2, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

// Only 2 to 6 build an action; 1 and anything else stand still.
TEST(MakeAction, OnlyTheTableIndexesMove) {
    testsupport::TestEngine engine_;
    for (int index : {-1, 0, 1, 7, 100})
        EXPECT_EQ(Game610GameSence2::makeAction(index, 480, {400, 240}), nullptr) << index;
    for (int index = 2; index <= 6; ++index) {
        stage::FiniteTimeAction* a = Game610GameSence2::makeAction(index, 480, {400, 240});
        ASSERT_NE(a, nullptr) << index;
        const float durations[] = {0, 0, 1.0f, 1.2f, 0.9f, 1.0f, 3.0f};
        EXPECT_FLOAT_EQ(a->getDuration(), durations[index]) << index;
    }
    stage::ReleasePool::instance().drain();  // what a frame would have released
}

// ---- A damaged store ----------------------------------------------------------------------------

// Every key of the animated text screen out of its range: the action stands still with every
// action button enabled; size, colours and background take their defaults for this visit; a
// stored text longer than the edit box takes is shown whole. The store is left as it was.
TEST(DamagedStore, AnimatedTextScreenShowsTheDefaults) {
    inprocess::Screens screens(stage::Size(800, 480));
    auto& store = stage::SettingsStore::instance();
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "\xE5\xAD\x97";  // 60 x 字
    store.setIntegerForKey(GameSetting::userSelectdFontActionIndex2.name, 9);
    store.setStringForKey(GameSetting::userSelectdFontSizeIndex2.name, "huge");  // not even a number
    store.setIntegerForKey(GameSetting::userSelectdFontColorIndex2.name, 11);
    store.setIntegerForKey(GameSetting::userSelectdBgColorIndex2.name, -3);
    store.setStringForKey(GameSetting::userInputContentStr2.name, longText);

    auto* layer = screens.open<Game610GameSence2>(Game610GameSence2::createScene());
    ASSERT_NE(layer, nullptr);
    auto* text = inprocess::Screens::childOfKind<stage::Label>(layer, "label");
    auto* background = inprocess::Screens::childOfKind<stage::Sprite>(layer, "sprite");
    auto* panel = inprocess::Screens::childOfKind(layer, "layout");
    ASSERT_TRUE(text && background && panel);

    EXPECT_EQ(text->getNumberOfRunningActions(), 0u);
    screens.frames(20);
    EXPECT_FLOAT_EQ(text->getRotation(), 0.f);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->getOpacity(), 255);
    EXPECT_FLOAT_EQ(text->getSystemFontSize(), 200.f);
    EXPECT_EQ(text->getColor(), stage::Color3B(255, 0, 0));
    EXPECT_EQ(text->getString(), longText);
    EXPECT_EQ(background->getFileName(), "game610_bg9.png");

    const auto actions = rowOf(panel, 0.68f);
    ASSERT_EQ(actions.size(), 6u);
    for (auto* b : actions) EXPECT_TRUE(b->isEnabled()) << "action " << b->getTag();
    const auto sizes = rowOf(panel, 0.56f);
    ASSERT_EQ(sizes.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sizes[size_t(i)]->isEnabled(), i != 1) << "size " << i + 1;
    const auto fonts = rowOf(panel, 0.44f), bgs = rowOf(panel, 0.32f);
    ASSERT_EQ(fonts.size(), 10u);
    ASSERT_EQ(bgs.size(), 10u);
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(fonts[size_t(i - 1)]->getNormalFile(), "game610_btn_color" + n + (i == 1 ? "_select.png" : ".png"));
        EXPECT_EQ(bgs[size_t(i - 1)]->getNormalFile(), "game610_btn_color" + n + (i == 9 ? "_select.png" : ".png"));
    }
    auto* box = inprocess::Screens::childOfKind<stage::ui::EditBox>(panel, "edit_box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), longText.substr(0, 50 * 3));  // the box takes its 50 characters

    // Choosing an action replaces the damaged value; the rest of the store is as it was.
    screens.tap(actions[3]);
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdFontActionIndex2.name, -1), 4);
    EXPECT_EQ(text->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(actions[3]->isEnabled());
    EXPECT_EQ(store.getStringForKey(GameSetting::userSelectdFontSizeIndex2.name, ""), "huge");
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdFontColorIndex2.name, -1), 11);
    EXPECT_EQ(store.getIntegerForKey(GameSetting::userSelectdBgColorIndex2.name, 0), -3);
}

// The colour screen never loads a picture that does not exist and always marks one button.
TEST(DamagedStore, ColourScreenShowsColourTen) {
    for (int stored : {0, 11, -1, 1000}) {
        inprocess::Screens screens(stage::Size(800, 480));
        stage::SettingsStore::instance().setIntegerForKey(GameSetting::userSelectdBgColorIndex3.name, stored);
        auto* layer = screens.open<Game610GameSence3>(Game610GameSence3::createScene());
        ASSERT_NE(layer, nullptr);
        auto* background = inprocess::Screens::childOfKind<stage::Sprite>(layer, "sprite");
        auto* panel = inprocess::Screens::childOfKind(layer, "layout");
        ASSERT_TRUE(background && panel);
        EXPECT_EQ(background->getFileName(), "game610_bg10.png") << stored;
        int chosen = 0;
        for (stage::Node* child : panel->getChildren())
            if (auto* b = dynamic_cast<stage::ui::Button*>(child);
                b && b->getNormalFile().find("_select") != std::string::npos) {
                ++chosen;
                EXPECT_EQ(b->getTag(), 10) << stored;
            }
        EXPECT_EQ(chosen, 1) << stored;
    }
}

// A stored item the list does not have (a damaged "savedItemNo"): the list opens at its start.
TEST(DamagedStore, ModeListAskedForAMissingItemOpensAtItsStart) {
    for (int item : {0, 4, -2}) {
        inprocess::Screens screens(stage::Size(800, 480));
        auto* layer = screens.open<GateSence>(GateSence::createScene(item, true));
        ASSERT_NE(layer, nullptr);
        auto* list = inprocess::Screens::childOfKind<stage::ui::ListView>(layer, "list_view");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->getItems().size(), 3u);
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().x, 0.f) << item;
    }
}

}  // namespace
