/*
 * Creates one node, sets its look, places it through SceneFrame and only then hangs it on parent.
 * The four builders keep this order: a failed create returns null before parent is touched, so a
 * caller that needs no pointer can ignore the result. No state is kept here; the window size comes
 * in with each call.
 */
#include "app/account/AccountPage.h"

#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"

stage::Sprite* AccountPage::addSprite(stage::Node* parent, const stage::Size& winSize, const std::string& picture,
                                      float fx, float fy, float scale) {
    stage::Sprite* sprite = stage::Sprite::create(picture);
    if (sprite == nullptr) return nullptr;
    SceneFrame::place(sprite, winSize, fx, fy, scale);
    parent->addChild(sprite);
    return sprite;
}

// onButton is taken by value and moved into the listener, so a page can pass one handler to
// several buttons; the tag then tells them apart.
stage::ui::Button* AccountPage::addButton(stage::Node* parent, const stage::Size& winSize, const std::string& picture,
                                          int tag, float fx, float fy, float scale, Handler onButton) {
    stage::ui::Button* button = stage::ui::Button::create(picture);
    if (button == nullptr) return nullptr;
    button->setTag(tag);
    SceneFrame::place(button, winSize, fx, fy, scale);
    button->addTouchEventListener(std::move(onButton));
    parent->addChild(button);
    return button;
}

stage::Label* AccountPage::addLabel(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                    float fontSize, float fx, float fy, float scale) {
    stage::Label* label = stage::Label::createWithSystemFont(text, SceneFrame::kLabelFont, fontSize);
    if (label == nullptr) return nullptr;
    label->setTextColor(stage::Color4B(0, 0, 0, 255));
    SceneFrame::place(label, winSize, fx, fy, scale);
    parent->addChild(label);
    return label;
}

// The block is laid out at full size and then shrunk: 1200 x 400 at scale 0.5 covers 600 x 200
// before the window factor, and a fontSize of 54 looks like 27.
stage::Label* AccountPage::addExplanation(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                          float fontSize, float fx, float fy) {
    stage::Label* label =
        stage::Label::createWithSystemFont(text, SceneFrame::kLabelFont, fontSize, stage::Size(1200.f, 400.f),
                                           stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (label == nullptr) return nullptr;
    label->setTextColor(stage::Color4B(0, 0, 0, 255));
    SceneFrame::place(label, winSize, fx, fy, 0.5f);
    parent->addChild(label);
    return label;
}

// The null test short-circuits, so a page can pass the pointer of a picture that failed to load.
// touch itself is handed on without a test and must be valid.
bool AccountPage::touchInside(const stage::Node* node, const stage::Touch* touch) {
    return node != nullptr && node->getBoundingBox().containsPoint(SceneFrame::touchPoint(touch));
}
