#pragma once
// Building blocks that the account and privacy pages share on top of the scene frame: pictures,
// buttons and the black explanatory text block, each placed at fractions of the window and
// scaled by the window factor times its own. Each returns the node it added to parent (null when
// it could not be made; nothing is added then).
#include <functional>
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Widget.h"

namespace stage {
class Label;
namespace ui {
class Button;
}
}  // namespace stage

class AccountPage {
public:
    using Handler = std::function<void(stage::Ref*, stage::ui::Widget::TouchEventType)>;

    static stage::Sprite* addSprite(stage::Node* parent, const stage::Size& winSize, const std::string& picture,
                                    float fx, float fy, float scale);
    // A button with only its normal picture, tagged, calling onButton.
    static stage::ui::Button* addButton(stage::Node* parent, const stage::Size& winSize, const std::string& picture,
                                        int tag, float fx, float fy, float scale, Handler onButton);
    // A black "Arial" label of fontSize, centred on its point.
    static stage::Label* addLabel(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                  float fontSize, float fx, float fy, float scale);
    // The explanation: a black "Arial" block of 1200 x 400 units, aligned left and top, at
    // (fx, fy) with scale 0.5, the text wrapping inside it.
    static stage::Label* addExplanation(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                        float fontSize, float fx = 0.5f, float fy = 0.40f);
    // Whether the touch began inside node's box (false without a node).
    static bool touchInside(const stage::Node* node, const stage::Touch* touch);
};
