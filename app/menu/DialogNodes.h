#pragma once
// The nodes of one of the menu's dialogs and whether it shows. The dialog's nodes are built
// hidden and added here in their order; showing and hiding the dialog shows and hides them all
// and sets its flag.
#include <vector>

namespace stage {
class Node;
}

class DialogNodes {
public:
    // Adds node (a null one is passed over) and hands it back.
    template <class N>
    N* add(N* node) {
        if (node != nullptr) nodes_.push_back(node);
        return node;
    }
    void show();
    void hide();
    bool isShowing() const { return showing_; }

private:
    std::vector<stage::Node*> nodes_;
    bool showing_ = false;
};
