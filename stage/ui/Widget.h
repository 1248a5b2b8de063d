#pragma once
// Touchable scene-graph nodes. Every widget registers its own one-by-one touch listener with the
// director's dispatcher at scene-graph priority while it is running, so the widget drawn on top is
// asked first. A widget takes a touch only while it and all its ancestors are visible, it is
// enabled and touch-enabled, and the touch falls inside it (and inside every clipping ancestor,
// e.g. a list view); a widget that takes a touch swallows it.
//
// Touch events: BEGAN when the press starts, MOVED while the finger moves, ENDED when it is
// released inside the widget, CANCELED when released outside or when a scrolling parent takes
// the touch over. Parent widgets (list views) see the touches of their children first-hand
// through interceptTouchEvent.
#include <functional>
#include <string>

#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"

namespace stage {

class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

class Widget : public Node {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType)>;

    static Widget* create();
    bool init() override;
    const char* kind() const override { return "widget"; }
    void describe(ValueFields& out) const override;  // "enabled"

    void addTouchEventListener(TouchCallback cb) { touchCallback_ = std::move(cb); }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    virtual void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    bool isHighlighted() const { return highlighted_; }

    // Inside the content rectangle (world = scene coordinates).
    virtual bool hitTest(const Vec2& worldPoint) const;
    // Visible chain, enabled, touch-enabled and running.
    bool isTouchable() const;
    // False when a clipping ancestor hides the point.
    bool isInsideClippingAncestors(const Vec2& worldPoint) const;
    // Clipping widgets (list views) hide what their children draw outside them: clipsChildren().
    // The mouse wheel over the widget, as a drag by `drag` (scene units) would scroll it; false
    // when the widget does not scroll (or cannot move now), so the wheel goes on to what is below.
    virtual bool scrollByWheel(const Vec2& /*drag*/) { return false; }

    // Touch handling; the listener calls these. Overridable by subclasses.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // A parent widget is shown every touch event of a child that claimed a touch.
    virtual void interceptTouchEvent(TouchEventType /*event*/, Widget* /*sender*/, Touch* /*touch*/) {}
    // A scrolling parent took the touch over: the press ends with CANCELED and the rest of the
    // touch is ignored.
    void cancelPress();

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    ~Widget() override;
    virtual void onPressStateChanged() {}
    void setHighlighted(bool h);
    void emit(TouchEventType type);
    void propagate(TouchEventType type, Touch* touch);

    TouchCallback touchCallback_;
    bool enabled_ = true;
    bool touchEnabled_ = true;
    bool swallow_ = true;
    bool highlighted_ = false;
    bool tracking_ = false;  // a touch is being followed
    bool pressCancelled_ = false;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

}  // namespace ui
}  // namespace stage
