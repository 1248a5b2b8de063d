#pragma once
// The animated text screen: the text stands in the middle of a full-screen coloured background,
// wrapped and centred in a box of 790 x 470 design units, and is animated in place by one of six actions
// (none, blink, pulse, spin, hop, fade) that repeat for ever. It shares the option panel of the
// scrolling text screen (OptionPanel): an action row and four font sizes instead of the way, size
// and speed rows. Typing shows at once; the edit box's return stores the text, submit only hides
// the panel. Every choice is stored under its own key, read back on the next visit.
#include <string>
#include <vector>

#include "app/display/TextScreen.h"
#include "stage/base/Types.h"

namespace stage {
class FiniteTimeAction;
}  // namespace stage

class Game610GameSence2 : public TextScreen {
public:
    static stage::Scene* createScene();
    static Game610GameSence2* create();

    Game610GameSence2();
    ~Game610GameSence2() override;
    bool init() override;

    // The actions of the action row.
    static constexpr int kStill = 1;
    static constexpr int kBlink = 2;
    static constexpr int kPulse = 3;
    static constexpr int kSpin = 4;
    static constexpr int kHop = 5;
    static constexpr int kFade = 6;
    static constexpr int kActionCount = 6;
    // Constants of the actions.
    static constexpr float kBlinkSeconds = 1.0f;
    static constexpr int kBlinks = 2;
    static constexpr float kPulseSeconds = 0.6f;  // each way
    static constexpr float kPulseScale = 1.1f;
    static constexpr float kSpinSeconds = 0.9f;
    static constexpr float kSpinDegrees = 180.f;
    static constexpr float kHopSeconds = 1.0f;
    static constexpr float kHopHeight = 50.f;    // design units, times H / 480
    static constexpr float kFadeSeconds = 1.5f;  // each way
    // The text's own scale factor (times the window scale) and its box.
    static constexpr float kTextScale = 0.5f;
    static constexpr float kTextWidth = 1580.f;
    static constexpr float kTextHeight = 940.f;

    // One cycle of an action for a window of height winHeight, the text's place being `centre`
    // (scene coordinates); null for the still action and any index outside 2 to 6.
    static stage::FiniteTimeAction* makeAction(int action, float winHeight, const stage::Vec2& centre);

    // Stops whatever runs on the text, puts it back upright, unscaled, opaque, visible and in the
    // middle of the window, then runs the action for ever (none for 1 or an index outside 2 to 6).
    void startAction(int action);

    // Option button handlers of this screen's own rows (they act on the ended event, and only
    // while the panel is shown).
    void onButtonFontActionClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type);
    // Submit (tag 1): only hides the panel (typing has already changed the text); back (tag 2).
    void onButtonClicked(stage::Ref* sender, TouchEventType type) override;

    // Selection state of the action row: the chosen action's button is disabled, the others
    // enabled.
    void setButtonFontActionState();

    // EditBoxDelegate: typing shows the text at once, return stores it.
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

private:
    void buildOptionPanel() override;

    int actionIndex = kStill;
    std::vector<stage::ui::Button*> actionButtons;
};
