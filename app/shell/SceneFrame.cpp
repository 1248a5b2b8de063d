/*
 * Holds the steps the screens share: initialising the layer, binding input and the periodic
 * callback, laying nodes out, and playing sounds or changing scenes. A screen's init() first calls
 * one of the begin functions, which fill in the window size and the text table, then adds its
 * content through the layout helpers, which need that size. The factories here return null when a
 * widget cannot be made, and the layout helpers accept a null node, so the result of a failed
 * creation can be passed straight on to them.
 */
#include "app/shell/SceneFrame.h"

#include <cstdlib>
#include <ctime>

#include "stage/action/Action.h"
#include "stage/director/Transition.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Layout.h"
#include "stage/ui/ListView.h"
#include "app/util/GameUtil.h"

namespace {

constexpr const char* kClickSound = "ef_btn.mp3";
constexpr const char* kWrongSound = "ef_wrong.mp3";

}  // namespace

bool SceneFrame::beginBareInit(stage::Layer* layer, stage::Size& winSize, stage::TextTable*& texts) {
    // The qualified call runs the engine layer's own init without virtual dispatch. A plain
    // layer->init() would land in the screen's override, which calls this function again, and
    // recurse without end.
    if (layer == nullptr || !layer->stage::Layer::init()) return false;
    winSize = stage::Director::instance().getWinSize();
    texts = &stage::TextTable::instance();
    return true;
}

bool SceneFrame::beginInit(stage::Layer* layer, stage::Size& winSize, stage::TextTable*& texts) {
    // Qualified for the same reason as in beginBareInit: the virtual init() is the caller.
    if (layer == nullptr || !layer->stage::Layer::init()) return false;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    auto& audio = stage::AudioPlayer::instance();
    if (audio.isBackgroundMusicPlaying()) audio.stopBackgroundMusic();
    winSize = stage::Director::instance().getWinSize();
    texts = &stage::TextTable::instance();
    return true;
}

bool SceneFrame::bindListeners(ScreenLayer* scene, float period) {
    auto* dispatcher = stage::Director::instance().getEventDispatcher();
    // A listener that cannot be made (out of memory) is left out; the screen still opens.
    if (auto* touch = stage::EventListenerTouchOneByOne::create()) {
        // The callbacks capture the screen as a bare pointer, so they must not outlive it;
        // registering them with the screen as the scene-graph node ties them to it. They go
        // through virtual functions, so a screen's own override is what runs.
        touch->onTouchBegan = [scene](stage::Touch* t, stage::Event* e) { return scene->onTouchBegan(t, e); };
        touch->onTouchMoved = [scene](stage::Touch* t, stage::Event* e) { scene->onTouchMoved(t, e); };
        touch->onTouchEnded = [scene](stage::Touch* t, stage::Event* e) { scene->onTouchEnded(t, e); };
        touch->onTouchCancelled = [scene](stage::Touch* t, stage::Event* e) { scene->onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(touch, scene);
    }
    if (auto* keys = stage::EventListenerKeyboard::create()) {
        keys->onKeyReleased = [scene](stage::KeyCode code, stage::Event* e) { scene->onKeyReleased(code, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);
    }
    // Scheduled on the screen itself, since this lambda holds the same bare pointer.
    scene->schedule([scene](float dt) { scene->update(dt); }, period, kPeriodicKey);
    return true;
}

int SceneFrame::tagOf(stage::Ref* sender) {
    // The cast also gives null for a null sender, so that case ends in INVALID_TAG as well.
    auto* node = dynamic_cast<stage::Node*>(sender);
    return node != nullptr ? node->getTag() : stage::Node::INVALID_TAG;
}

std::string SceneFrame::nameOf(stage::Ref* sender) {
    auto* node = dynamic_cast<stage::Node*>(sender);
    return node != nullptr ? node->getName() : std::string();
}

stage::Vec2 SceneFrame::touchPoint(const stage::Touch* touch) {
    // A null touch gives a default point, which the caller cannot tell from a real position.
    if (touch == nullptr) return {};
    return stage::Director::instance().convertToGL(touch->getLocationInView());
}

void SceneFrame::place(stage::Node* node, const stage::Size& winSize, float fx, float fy, float factor) {
    place(node, winSize, fx, fy, factor, factor);
}

void SceneFrame::place(stage::Node* node, const stage::Size& winSize, float fx, float fy, float factorX,
                       float factorY) {
    if (node == nullptr) return;
    node->setPosition(fx * winSize.width, fy * winSize.height);
    // Each axis has its own factor, so a window of another shape stretches the node. At 1200 x 480
    // with factor 1 the scale is 1.5 by 1; fx 0.5 and fy 0.55 put the node at (600, 264).
    node->setScale(factorX * scaleX(winSize), factorY * scaleY(winSize));
}

void SceneFrame::scaleToWindow(stage::Node* node, const stage::Size& winSize, float factor) {
    if (node == nullptr) return;
    // Sets the scale outright: a scale the node had before is replaced, not multiplied.
    node->setScale(factor * scaleX(winSize), factor * scaleY(winSize));
}

stage::Sprite* SceneFrame::addBackground(stage::Node* parent, const stage::Size& winSize, const std::string& file) {
    stage::Sprite* background = stage::Sprite::create(file);
    if (background == nullptr) return nullptr;
    place(background, winSize, 0.5f, 0.5f);
    // Z-order -1 keeps the picture behind children added at the default order, whichever is added
    // first.
    if (parent != nullptr) parent->addChild(background, -1);
    return background;
}

stage::ui::ListView* SceneFrame::addList(stage::Node* parent, const stage::Size& winSize, bool horizontal,
                                         const stage::Size& size, float margin, float fx, float fy) {
    stage::ui::ListView* list = stage::ui::ListView::create();
    if (list == nullptr) return nullptr;
    list->setDirection(horizontal ? stage::ui::ListView::Direction::HORIZONTAL
                                  : stage::ui::ListView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    // The size is in design units, because place() below scales the whole list: 400 x 300 covers
    // 800 x 600 on a 1600 x 960 window.
    list->setContentSize(size);
    list->setItemsMargin(margin);
    list->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    place(list, winSize, fx, fy);
    list->setScrollBarPositionFromCorner(stage::Vec2(7.f, 7.f));
    if (parent != nullptr) parent->addChild(list);
    return list;
}

stage::ui::EditBox* SceneFrame::makeEditBox(const stage::Size& size, const std::string& file, int fontSize,
                                            const std::string& placeholder, int placeholderSize, int maxLength,
                                            bool singleLine, stage::ui::EditBoxDelegate* delegate) {
    stage::ui::EditBox* box = stage::ui::EditBox::create(size, file);
    if (box == nullptr) return nullptr;
    box->setFont(kEditBoxFont, fontSize);
    box->setFontColor(stage::Color3B::BLACK);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(stage::Color3B::GRAY);
    box->setPlaceholderFontSize(placeholderSize);
    box->setMaxLength(maxLength);
    box->setInputMode(singleLine ? stage::ui::EditBox::InputMode::SINGLE_LINE : stage::ui::EditBox::InputMode::ANY);
    box->setDelegate(delegate);
    return box;
}

stage::ui::Layout* SceneFrame::addPanel(stage::Node* parent, const stage::Size& winSize) {
    stage::ui::Layout* panel = stage::ui::Layout::create();
    if (panel == nullptr) return nullptr;
    panel->setContentSize(stage::Size(kDesignWidth, kDesignHeight));
    panel->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    place(panel, winSize, 0.5f, 0.5f);
    if (parent != nullptr) parent->addChild(panel);
    return panel;
}

void SceneFrame::placeInPanel(stage::Node* child, float fx, float fy, float factor) {
    placeInPanel(child, fx, fy, factor, factor);
}

void SceneFrame::placeInPanel(stage::Node* child, float fx, float fy, float factorX, float factorY) {
    if (child == nullptr) return;
    // Positions are in the panel's own 800 x 480 units: fx 0.25 and fy 0.5 give (200, 240). The
    // panel already carries the window scale, so applying it here too would enlarge the child
    // twice.
    child->setPosition(fx * kDesignWidth, fy * kDesignHeight);
    child->setScale(factorX, factorY);
}

std::string SceneFrame::getText(const char* key) {
    if (key == nullptr) return {};
    return stage::TextTable::instance().getValue(key, stage::Value::Null).asString();
}

stage::ui::Layout* SceneFrame::showNotice(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                          float fy) {
    if (parent == nullptr) return nullptr;
    // The shared name is how an earlier notice is found, so at most one stays on a parent. It is
    // removed before the new one is built and is gone even if that fails.
    if (stage::Node* earlier = parent->getChildByName(kNoticeName)) earlier->removeFromParent();
    stage::ui::Layout* band = stage::ui::Layout::create();
    stage::Label* label = stage::Label::createWithSystemFont(text, kLabelFont, 26.f);
    if (band == nullptr || label == nullptr) return nullptr;
    const stage::Size size(560.f, 64.f);
    band->setName(kNoticeName);
    band->setContentSize(size);
    band->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    band->setBackGroundColor(stage::Color3B(40, 40, 40), 220);
    // Only shown: touches go on to the screen's buttons below it.
    band->setTouchEnabled(false);
    label->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    // In the band's own units, so the centre is (280, 32) whatever the window size; the band's
    // scale does the rest.
    label->setPosition(size.width / 2, size.height / 2);
    label->setTextColor(stage::Color4B(255, 255, 255, 255));
    band->addChild(label);
    // Has to come before the mirror check, because it overwrites the scale. On a 1600-wide window
    // it sets a horizontal scale of 2, which a mirrored parent then turns into -2; the two
    // negative signs cancel out on screen.
    place(band, winSize, 0.5f, fy);
    // On a screen turned over (mirrored), the notice turns back to be read.
    if (parent->getScaleX() < 0.f) band->setScaleX(-band->getScaleX());
    band->setLocalZOrder(100);
    parent->addChild(band);
    // The final step receives the band from the action, so the lambda captures nothing and keeps
    // no pointer of its own.
    band->runAction(stage::Sequence::create({stage::DelayTime::create(kNoticeSeconds),
                                             stage::CallFuncN::create([](stage::Node* n) { n->removeFromParent(); })}));
    return band;
}

void SceneFrame::playEffect(const char* file) {
    if (file == nullptr) return;
    stage::AudioPlayer::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void SceneFrame::playEffectIfSoundOn(const char* file) {
    // The switch is read only at the moment of the call; turning it off later does not stop an
    // effect already started here.
    if (GameUtil::isSoundOpen) playEffect(file);
}

void SceneFrame::playClick() { playEffect(kClickSound); }

void SceneFrame::playWrong() { playEffect(kWrongSound); }

void SceneFrame::playClickIfSoundOn() { playEffectIfSoundOn(kClickSound); }

void SceneFrame::playWrongIfSoundOn() { playEffectIfSoundOn(kWrongSound); }

void SceneFrame::replaceScene(stage::Scene* next, Transition transition) {
    if (next == nullptr) return;
    // Stays next for a direct replacement; the other cases put a transition that wraps next in its
    // place.
    stage::Scene* shown = next;
    switch (transition) {
        case Transition::Fade: shown = stage::TransitionFade::create(1.0f, next); break;
        case Transition::FadeShort: shown = stage::TransitionFade::create(0.5f, next); break;
        case Transition::FlipX: shown = stage::TransitionFlipX::create(1.0f, next); break;
        case Transition::None: break;
    }
    // If the transition could not be made, the change still happens, just without the effect.
    if (shown == nullptr) shown = next;
    stage::Director::instance().replaceScene(shown);
}
