/*
 * Makes the hidden nodes that the menu's dialogs are put together from, and tests taps against
 * them. Each maker follows one path: create the node, return null if that fails, let SceneFrame
 * place it, hide it, then attach it. With a null parent the node is returned unattached. The hit
 * tests and setVisible() accept null nodes, so a dialog whose picture failed to load can pass its
 * pointers on unchecked.
 */
#include "app/menu/DialogParts.h"

#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"

namespace {

constexpr float kLabelFactor = 0.5f;
constexpr const char* kButtonPicture = "my_btn_bg.png";
constexpr float kButtonTitleSize = 46.f;
constexpr float kButtonFactor = 0.4f;

}  // namespace

stage::Sprite* DialogParts::addSprite(stage::Node* parent, const stage::Size& winSize, const std::string& file,
                                      float fx, float fy, float factorX, float factorY, int z) {
    stage::Sprite* sprite = stage::Sprite::create(file);
    if (sprite == nullptr) return nullptr;
    SceneFrame::place(sprite, winSize, fx, fy, factorX, factorY);
    sprite->setVisible(false);
    if (parent != nullptr) parent->addChild(sprite, z);
    return sprite;
}

stage::Label* DialogParts::addLabel(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                    float size, float fx, float fy, int z, const stage::Size& dimensions,
                                    const stage::Color3B& color) {
    stage::Label* label = stage::Label::createWithSystemFont(text, SceneFrame::kLabelFont, size, dimensions,
                                                             stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (label == nullptr) return nullptr;
    label->setTextColor(stage::Color4B(color, 255));
    SceneFrame::place(label, winSize, fx, fy, kLabelFactor);
    label->setVisible(false);
    if (parent != nullptr) parent->addChild(label, z);
    return label;
}

stage::ui::Button* DialogParts::addButton(stage::Node* parent, const stage::Size& winSize, const std::string& title,
                                          int tag, float fx, float fy, int z,
                                          stage::ui::Widget::TouchCallback handler) {
    stage::ui::Button* button = stage::ui::Button::create(kButtonPicture, "", "");
    if (button == nullptr) return nullptr;
    button->setTitleText(title);
    button->setTitleFontSize(kButtonTitleSize);
    button->setTag(tag);
    SceneFrame::place(button, winSize, fx, fy, kButtonFactor);
    button->addTouchEventListener(std::move(handler));
    button->setVisible(false);
    if (parent != nullptr) parent->addChild(button, z);
    return button;
}

bool DialogParts::boxHolds(const stage::Node* node, const stage::Vec2& scenePoint) {
    if (node == nullptr) return false;
    const stage::Node* parent = node->getParent();
    // getBoundingBox() is given in the parent's space, so the scene point has to be brought there
    // first; a node without a parent is compared with the point as it comes.
    const stage::Vec2 local = parent != nullptr ? parent->convertToNodeSpace(scenePoint) : scenePoint;
    return node->getBoundingBox().containsPoint(local);
}

// Adds visibility to the box test, so a hidden button takes no taps although its box still lies
// there.
bool DialogParts::isHit(const stage::Node* node, const stage::Vec2& scenePoint) {
    return node != nullptr && node->isVisible() && boxHolds(node, scenePoint);
}

// The caller keeps count within the array. Null entries are skipped, and a count of 0 changes
// nothing.
void DialogParts::setVisible(stage::Node* const* nodes, int count, bool visible) {
    for (int i = 0; i < count; ++i)
        if (nodes[i] != nullptr) nodes[i]->setVisible(visible);
}
