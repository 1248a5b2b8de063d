#pragma once
// What every display screen (the scrolling text, the animated text and the colour screen) has:
// the window size and text table of its frame, the full-screen background picture, the colour
// table, the option panel over it and the back key that runs through it (back to the mode list
// with the panel shown, the panel shown again while it is hidden). Touches are claimed and do
// nothing else unless a screen handles them; the periodic callback has nothing to do.
#include <map>

#include "app/display/OptionPanel.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/Types.h"
#include "stage/ui/Widget.h"

namespace stage {
class Sprite;
namespace ui {
class Layout;
}  // namespace ui
}  // namespace stage

class DisplayScreen : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    void update(float dt) override;

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Back key: click sound; with the panel shown, back to the mode list at the stored item; with
    // the panel hidden, shows the panel.
    void keyback() override;

    // Built again at a new window size: a hidden panel stays hidden.
    Carried carryOver() const override { return options.carryOver(nullptr); }
    void takeOver(const Carried& carried) override { options.takeOver(carried, nullptr); }

protected:
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    stage::Sprite* background = nullptr;
    stage::ui::Layout* optionPanel = nullptr;
    std::map<int, stage::Color3B> colorTable;
    OptionPanel options;  // builds and runs the option panel
};
