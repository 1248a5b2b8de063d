#pragma once
// Listeners tied to a node at scene-graph priority: they live and die with the node, receive
// nothing while the node is not running, and the node drawn on top is asked first.
#include <functional>
#include <set>

#include "stage/base/Ref.h"
#include "stage/input/Touch.h"

namespace stage {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD };
    Type getType() const { return type_; }
    Node* getAssociatedNode() const { return node_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

protected:
    explicit EventListener(Type t) : type_(t) {}
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool registered_ = false;
};

// Touches one at a time. onTouchBegan returns whether the listener claims the touch; moved,
// ended and cancelled go only to the listeners that claimed it. A swallowing listener that claims
// a touch hides it from the listeners below.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool swallow_ = false;
    std::set<int> claimed_;  // ids of the touches this listener claimed
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace stage
