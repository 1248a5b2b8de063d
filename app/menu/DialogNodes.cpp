/*
 * Switches a dialog's nodes and its flag together, so isShowing() matches the last call.
 */
#include "app/menu/DialogNodes.h"

#include "app/menu/DialogParts.h"

void DialogNodes::show() {
    showing_ = true;
    DialogParts::setVisible(nodes_.data(), int(nodes_.size()), true);
}

void DialogNodes::hide() {
    showing_ = false;
    DialogParts::setVisible(nodes_.data(), int(nodes_.size()), false);
}
