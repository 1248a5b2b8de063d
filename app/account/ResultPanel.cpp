/*
 * Builds a page's result panel hidden and reveals it later, keeping no state of its own: the page
 * holds the pointer, and visibility alone says whether the request has been sent. create adds a
 * message and a button on top of createShaded; a page with another layout can call createShaded
 * and addButton itself.
 */
#include "app/account/ResultPanel.h"

#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

stage::ui::Layout* ResultPanel::createShaded(stage::Node* parent, const stage::Size& winSize) {
    stage::ui::Layout* panel = SceneFrame::addPanel(parent, winSize);
    if (panel == nullptr) return nullptr;
    panel->setVisible(false);
    if (stage::Sprite* shade = stage::Sprite::create("resultbg.png")) {
        SceneFrame::placeInPanel(shade, 0.5f, 0.5f);
        // Added first so that the message and button, added later at the same order, are drawn
        // above it.
        panel->addChild(shade);
    }
    return panel;
}

stage::ui::Layout* ResultPanel::create(stage::Node* parent, const stage::Size& winSize,
                                       const std::string& messagePicture, Handler onButton) {
    stage::ui::Layout* panel = createShaded(parent, winSize);
    if (panel == nullptr) return nullptr;
    if (stage::Sprite* message = stage::Sprite::create(messagePicture)) {
        SceneFrame::placeInPanel(message, 0.5f, 0.42f, 0.9f);
        panel->addChild(message);
    }
    addButton(panel, "comment_btn_back.png", 0.5f, 0.22f, 0.9f, std::move(onButton));
    return panel;
}

stage::ui::Button* ResultPanel::addButton(stage::ui::Layout* panel, const std::string& picture, float fx, float fy,
                                          float scale, Handler onButton) {
    // Lets a caller pass on the result of createShaded without checking it.
    if (panel == nullptr) return nullptr;
    stage::ui::Button* button = stage::ui::Button::create(picture);
    if (button == nullptr) return nullptr;
    // Pages may route this button through the same handler as their own, so the tag must differ
    // from theirs; DelAccountSence uses 1 and 2.
    button->setTag(kButtonTag);
    SceneFrame::placeInPanel(button, fx, fy, scale);
    button->addTouchEventListener(std::move(onButton));
    panel->addChild(button);
    return button;
}

bool ResultPanel::isShown(const stage::ui::Layout* panel) { return panel != nullptr && panel->isVisible(); }

void ResultPanel::showSent(stage::ui::Layout* panel, std::initializer_list<stage::ui::Widget*> controls) {
    // The controls are disabled even when the panel is null, so a page without its panel still
    // cannot send twice through them.
    for (stage::ui::Widget* control : controls) {
        if (control != nullptr) control->setEnabled(false);
    }
    if (panel != nullptr) panel->setVisible(true);
}
