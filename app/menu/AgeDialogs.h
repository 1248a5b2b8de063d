#pragma once
// The age question and the notice to a parent. The age dialog asks whether the user is 14 or
// older (two widget buttons, tags 0 "under 14" and 1 "14 or older"); the parent notice addresses
// the parent of a younger user, links to the children's privacy policy and offers exit (tag 0)
// and yes (tag 1). Both are built hidden into the menu layer at z-order 5; their widget buttons
// take their own touches and call the handlers given to build().
#include "app/menu/DialogNodes.h"
#include "stage/base/Types.h"
#include "stage/ui/Widget.h"

namespace stage {
class Label;
class Node;
namespace ui {
class Button;
}
}  // namespace stage

class AgeDialogs {
public:
    using Handler = stage::ui::Widget::TouchCallback;

    // Button tags of both dialogs.
    static constexpr int kUnder14Tag = 0;
    static constexpr int kAge14OrMoreTag = 1;
    static constexpr int kParentExitTag = 0;
    static constexpr int kParentYesTag = 1;

    // Builds both dialogs hidden into layer, flags false; the age dialog's buttons call
    // onAgeButton, the notice's buttons onParentButton.
    void build(stage::Node* layer, const stage::Size& winSize, Handler onAgeButton, Handler onParentButton);

    void showAge14Confirm() { ageNodes.show(); }
    void hideAge14Confirm() { ageNodes.hide(); }
    void showParentConfirm() { parentNodes.show(); }
    void hideParentConfirm() { parentNodes.hide(); }
    bool isAge14ConfirmShowing() const { return ageNodes.isShowing(); }
    bool isParentConfirmShowing() const { return parentNodes.isShowing(); }

    // Whether the scene point hits the notice's children's privacy link (visible and in its box).
    bool hitsParentLink(const stage::Vec2& point) const;

    // The nodes, for the screen tests.
    stage::ui::Button* under14Button() const { return ageLess; }
    stage::ui::Button* age14OrMoreButton() const { return ageMore; }
    stage::ui::Button* parentExitButton() const { return parentExit; }
    stage::ui::Button* parentYesButton() const { return parentYes; }
    stage::Label* parentLink() const { return parentLinkLabel; }

private:
    DialogNodes ageNodes;
    stage::ui::Button* ageLess = nullptr;
    stage::ui::Button* ageMore = nullptr;

    DialogNodes parentNodes;
    stage::Label* parentLinkLabel = nullptr;
    stage::ui::Button* parentExit = nullptr;
    stage::ui::Button* parentYes = nullptr;
};
