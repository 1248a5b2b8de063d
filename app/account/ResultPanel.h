#pragma once
// The panel that the account and privacy pages show once their request is sent: an 800 x 480
// panel over the page, hidden when built, with the shade "resultbg.png" over the whole page and
// the page's message above it. Children are placed at fractions of 800 x 480.
#include <functional>
#include <initializer_list>
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/Widget.h"

namespace stage::ui {
class Button;
class Layout;
}  // namespace stage::ui

class ResultPanel {
public:
    using Handler = std::function<void(stage::Ref*, stage::ui::Widget::TouchEventType)>;

    // The tag of the panel's one button.
    static constexpr int kButtonTag = 3;

    // A hidden panel on parent holding only the shade. Null when it could not be made.
    static stage::ui::Layout* createShaded(stage::Node* parent, const stage::Size& winSize);
    // The common panel: the shade, the message picture at (50 %, 42 %) scale 0.9 and the back
    // button "comment_btn_back.png" (tag 3) at (50 %, 22 %) scale 0.9, which calls onButton.
    static stage::ui::Layout* create(stage::Node* parent, const stage::Size& winSize, const std::string& messagePicture,
                                     Handler onButton);
    // A button of the panel with tag 3 and only its normal picture, calling onButton.
    static stage::ui::Button* addButton(stage::ui::Layout* panel, const std::string& picture, float fx, float fy,
                                        float scale, Handler onButton);

    static bool isShown(const stage::ui::Layout* panel);
    // The step after a page's request has gone: the controls that could send again are disabled
    // (null ones are passed over) and the panel is shown.
    static void showSent(stage::ui::Layout* panel, std::initializer_list<stage::ui::Widget*> controls);
};
