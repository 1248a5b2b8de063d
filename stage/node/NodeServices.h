#pragma once
// What a node needs from the layers above it, handed down through one small context: its timers
// (the scheduler), its actions and its input listeners. The frame loop (the director) fills the
// context in when it is made; the node layer itself knows nothing of the director, the action
// manager or the event dispatcher, only these interfaces.
#include <cstddef>
#include <functional>

#include "stage/base/Types.h"

namespace stage {

class Action;
class EventListener;
class Node;
class Scheduler;

// Runs actions on nodes (implemented by the action layer's ActionManager).
class ActionRunner {
public:
    virtual void addAction(Action* action, Node* target) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;

protected:
    ~ActionRunner() = default;
};

// Holds input listeners tied to nodes (implemented by the input layer's EventDispatcher).
class ListenerRegistry {
public:
    virtual void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) = 0;
    virtual void removeEventListener(EventListener* listener) = 0;
    virtual void removeEventListenersForTarget(Node* node) = 0;

protected:
    ~ListenerRegistry() = default;
};

struct NodeServices {
    Scheduler* scheduler = nullptr;
    ActionRunner* actions = nullptr;
    ListenerRegistry* listeners = nullptr;
    std::function<Size()> winSize;  // the screen a new scene covers

    // The one context of this process (main thread only). Every pointer stays valid for the
    // whole process once set. Before a frame loop exists (nodes drawn by a tool or a benchmark)
    // they are null: timers, actions and listeners are then not kept, as nothing would run them.
    static NodeServices& current();
};

}  // namespace stage
