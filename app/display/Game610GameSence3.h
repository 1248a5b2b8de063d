#pragma once
// The colour screen: the whole screen shows the background picture of the chosen colour, no text.
// An option panel offers the ten colours in two columns; choosing one stores it, shows its picture
// and hides the panel. The close button (on the screen itself, so it stays while the panel is
// hidden) and the back key bring the panel back, and with the panel shown return to the mode list.
#include <map>

#include "app/display/DisplayScreen.h"
#include "stage/base/Types.h"

namespace stage {
namespace ui {
class Button;
}  // namespace ui
}  // namespace stage

// Touches are claimed and do nothing else: this screen has no swipe. The back key and the close
// button run through the panel as on every display screen (DisplayScreen).
class Game610GameSence3 : public DisplayScreen {
public:
    static stage::Scene* createScene();
    static Game610GameSence3* create();

    ~Game610GameSence3() override;
    bool init() override;

    // Close button (any time, panel shown or not): as the back key.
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
    int bgColorIndex = 10;
    std::map<int, stage::ui::Button*> colorButtons;
};
