#pragma once
// The animated text screen: the text stands in the middle of a full-screen coloured background,
// wrapped and centred in a box of 790 x 470 design units, and is animated in place by one of six actions
// (none, blink, pulse, spin, hop, fade) that repeat for ever. It shares the option panel of the
// scrolling text screen (OptionPanel): an action row and four font sizes instead of the way, size
// and speed rows. Typing shows at once; the edit box's return stores the text, submit only hides
// the panel. Every choice is stored under its own key, read back on the next visit.
#include <map>
#include <string>

#include "app/display/BannerEffects.h"
#include "app/display/OptionPanel.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/Types.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"

class SqliteManager;

namespace stage {
class FiniteTimeAction;
class Label;
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class Game610GameSence2 : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene();
    static Game610GameSence2* create();

    ~Game610GameSence2() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Back key and back button: with the panel shown, back to the mode list at the stored item;
    // with the panel hidden, shows the panel.
    void keyback() override;

    // Built again at a new window size: the panel hidden, or the box's unsaved text, kept.
    Carried carryOver() const override { return options.carryOver(editBox); }
    void takeOver(const Carried& carried) override { options.takeOver(carried, editBox); }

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

    // The LED looks (dot-matrix, glow, mirror, blink).
    BannerEffects& looks() { return effects; }

    // Option button handlers (they act on the ended event, and only while the panel is shown).
    void onButtonFontActionClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonBgColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type);
    // Submit (tag 1) and back (tag 2).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);

    // Selection state of the rows: the chosen action and font size buttons are disabled, the
    // others enabled; the colour rows show the chosen colour's "_select" picture.
    void setButtonFontActionState();
    void setButtonFontSizeState();
    void setButtonFontColorState();
    void setButtonBgColorState();

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    // Tags.
    static constexpr int kSaveTag = OptionPanel::kSaveTag;
    static constexpr int kListTag = OptionPanel::kListTag;
    static constexpr int kSubmitTag = OptionPanel::kSubmitTag;
    static constexpr int kBackTag = OptionPanel::kBackTag;

    // Edit box settings.
    static constexpr int kEditBoxFontSize = 41;
    static constexpr int kEditBoxMaxLength = 50;

private:
    void buildOptionPanel();
    OptionPanel::Handler handler(void (Game610GameSence2::*method)(stage::Ref*, TouchEventType));
    void applyTextColor();
    // The looks after the text, its size or a colour changed.
    void refreshLooks();
    float fontSizeFor(int index) const;

    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    stage::Sprite* background = nullptr;
    stage::Label* text = nullptr;
    stage::ui::Layout* optionPanel = nullptr;
    int actionIndex = kStill;
    int fontSizeIndex = 2;
    int fontColorIndex = 1;
    int bgColorIndex = 9;
    std::string contentText;
    std::map<int, stage::ui::Button*> actionButtons;
    std::map<int, int> fontSizeTable;
    stage::ui::Button* fontSizeButtons[4] = {nullptr, nullptr, nullptr, nullptr};
    std::map<int, stage::Color3B> colorTable;
    std::map<int, stage::ui::Button*> fontColorButtons;
    std::map<int, stage::ui::Button*> bgColorButtons;
    stage::ui::EditBox* editBox = nullptr;
    int editBoxFontSize = kEditBoxFontSize;
    int editBoxMaxLength = kEditBoxMaxLength;
    stage::ui::Button* saveButton = nullptr;
    stage::ui::Button* listButton = nullptr;
    stage::ui::Button* submitButton = nullptr;
    SqliteManager* database = nullptr;
    float touchStartX = 0.f;
    float touchEndX = 0.f;
    OptionPanel options;  // builds and runs the option panel
    BannerEffects effects;
};
