#pragma once
// The colour screen: the whole screen shows the background picture of the chosen colour, no text.
// An option panel offers the ten colours in two columns; choosing one stores it, shows its picture
// and hides the panel. The close button (on the screen itself, so it stays while the panel is
// hidden) and the back key bring the panel back, and with the panel shown return to the mode list.
#include <map>

#include "app/display/OptionPanel.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/Types.h"
#include "stage/ui/Widget.h"

namespace stage {
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class Game610GameSence3 : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene();
    static Game610GameSence3* create();

    ~Game610GameSence3() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Touches are claimed and do nothing else: this screen has no swipe.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Back key and close button: click sound; with the panel shown, back to the mode list at the
    // stored item; with the panel hidden, shows the panel.
    void keyback() override;

    // Built again at a new window size: a hidden panel stays hidden.
    Carried carryOver() const override { return options.carryOver(nullptr); }
    void takeOver(const Carried& carried) override { options.takeOver(carried, nullptr); }

    // Close button (any time, panel shown or not).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Colour buttons (ended event, panel shown): the colour is stored and shown, the panel hides.
    // The chosen colour again is not refused.
    void onButtonBgColorClicked(stage::Ref* sender, TouchEventType type);
    // Button i shows its chosen picture when i is the background colour index.
    void setButtonBgColorState();

    // Where colour button i (1 to 10) sits on the panel (fractions of 800 x 480): two columns of
    // five rows, colours 1 and 2 on top.
    static stage::Vec2 colorButtonPosition(int index);
    static constexpr float kColorButtonScale = 0.6f;
    static constexpr float kCloseButtonScale = 0.6f;
    static constexpr int kCloseTag = 1;

private:
    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    stage::Sprite* background = nullptr;
    stage::ui::Layout* optionPanel = nullptr;
    int bgColorIndex = 10;
    std::map<int, stage::Color3B> colorTable;
    std::map<int, stage::ui::Button*> colorButtons;
    OptionPanel options;  // builds and runs the option panel
};
