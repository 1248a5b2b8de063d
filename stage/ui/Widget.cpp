/*
 * Turns raw touches into press events for one node. The listener's callbacks enter at
 * onTouchBegan, which claims a touch only after the state, hit and clipping tests pass; the later
 * callbacks act only while tracking_ is set. Each step shows the touch to the ancestors through
 * propagate before emit calls the widget's own callback, so an ancestor can call cancelPress first
 * and take the press over. From then on pressCancelled_ mutes the widget's own events, while its
 * ancestors still see the touch.
 */
#include "stage/ui/Widget.h"

#include "stage/base/RefPtr.h"
#include "stage/input/EventListener.h"
#include "stage/input/Touch.h"
#include "stage/node/NodeServices.h"

namespace stage {
namespace ui {

Widget::Widget() { anchor_ = Vec2(0.5f, 0.5f); }

Widget::~Widget() {
    if (listener_ && NodeServices::instance().listeners)
        NodeServices::instance().listeners->removeEventListener(listener_.get());
}

Widget* Widget::create() { return initAndAutorelease(new Widget()); }

bool Widget::init() {
    if (!Node::init()) return false;
    // The callbacks capture a bare this, so the destructor has to take the listener out of the
    // dispatcher. A swallow_ value set before init was only stored, and reaches the listener here.
    listener_.reset(EventListenerTouchOneByOne::create());
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    return true;
}

void Widget::describe(ValueFields& out) const { out.emplace_back("enabled", Value(enabled_)); }

void Widget::onEnter() {
    Node::onEnter();
    if (listener_ && NodeServices::instance().listeners)
        NodeServices::instance().listeners->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Widget::onExit() {
    if (listener_ && NodeServices::instance().listeners)
        NodeServices::instance().listeners->removeEventListener(listener_.get());
    // Ends the press without emitting CANCELED; later moves or the release find tracking_ false
    // and return.
    tracking_ = false;
    setHighlighted(false);
    Node::onExit();
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A press under way stays tracked: its release is then reported as CANCELED, because
    // onTouchEnded asks isTouchable again.
    if (!enabled) setHighlighted(false);
}

void Widget::setSwallowTouches(bool swallow) {
    swallow_ = swallow;
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Scaled to nothing on some axis (itself or an ancestor): it covers no area, and there is no
    // inverse to map the point with.
    const AffineTransform world = getNodeToWorldTransform();
    // The determinant: a scale of (0, 2) without rotation gives 0 * 2 - 0 * 0 = 0.
    if (world.a * world.d - world.b * world.c == 0.f) return false;
    Vec2 p = world.inverse().apply(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(p);
}

bool Widget::isTouchable() const {
    if (!enabled_ || !touchEnabled_ || !isRunning()) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Widget::isInsideClippingAncestors(const Vec2& worldPoint) const {
    // Starts at the parent, since a widget's own clipping affects only its children.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<const Widget*>(n);
        if (w && w->clipsChildren() && !w->hitTest(worldPoint)) return false;
    }
    return true;
}

void Widget::setHighlighted(bool h) {
    // Subclasses hear of real changes only, so callers may repeat the same state freely.
    if (h == highlighted_) return;
    highlighted_ = h;
    onPressStateChanged();
}

void Widget::emit(TouchEventType type) {
    if (!touchCallback_) return;
    auto cb = touchCallback_;  // the handler may replace itself
    cb(this, type);
}

void Widget::propagate(TouchEventType type, Touch* touch) {
    // An ancestor's handlers (a list view's item or scroll listener) may remove and so free that
    // ancestor: each one is held while it is asked and its parent is looked up.
    for (RefPtr<Node> n(getParent()); n; n = RefPtr<Node>(n->getParent())) {
        if (auto* w = dynamic_cast<Widget*>(n.get())) w->interceptTouchEvent(type, this, touch);
    }
}

// Handlers may remove this widget from the tree (and so free it): each step holds a reference.
bool Widget::onTouchBegan(Touch* touch, Event* /*event*/) {
    Vec2 p = touch->getLocation();
    if (!isTouchable() || !hitTest(p) || !isInsideClippingAncestors(p)) return false;
    const RefPtr<Widget> self(this);
    // Must precede propagate: cancelPress does nothing unless tracking_ is set.
    tracking_ = true;
    pressCancelled_ = false;
    setHighlighted(true);
    propagate(TouchEventType::BEGAN, touch);
    if (!pressCancelled_) emit(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!tracking_) return;
    const RefPtr<Widget> self(this);
    Vec2 p = touch->getLocation();
    // Sliding off the widget drops the highlight and sliding back restores it; the press itself
    // goes on.
    if (!pressCancelled_) setHighlighted(hitTest(p) && isInsideClippingAncestors(p));
    propagate(TouchEventType::MOVED, touch);
    if (!pressCancelled_) emit(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!tracking_) return;
    const RefPtr<Widget> self(this);
    // Cleared before propagate, so a cancelPress from an ancestor now returns at once and the
    // press gets a single closing event.
    tracking_ = false;
    Vec2 p = touch->getLocation();
    // Measured before the ancestors' handlers run, as they may move the widget; isTouchable is
    // asked after them, so a widget they disable gets CANCELED.
    bool inside = hitTest(p) && isInsideClippingAncestors(p);
    propagate(TouchEventType::ENDED, touch);
    if (!pressCancelled_) {
        setHighlighted(false);
        emit(inside && isTouchable() ? TouchEventType::ENDED : TouchEventType::CANCELED);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!tracking_) return;
    const RefPtr<Widget> self(this);
    tracking_ = false;
    propagate(TouchEventType::CANCELED, touch);
    if (!pressCancelled_) {
        setHighlighted(false);
        emit(TouchEventType::CANCELED);
    }
}

void Widget::cancelPress() {
    if (!tracking_ || pressCancelled_) return;
    // tracking_ stays set, so the ancestor that took over still receives the moves and the release
    // through propagate.
    pressCancelled_ = true;
    setHighlighted(false);
    emit(TouchEventType::CANCELED);
}

}  // namespace ui
}  // namespace stage
