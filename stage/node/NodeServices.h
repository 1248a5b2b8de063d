#pragma once
// What a node needs from the layers above it, handed down through one small context: its timers
// (the scheduler), its actions and its input listeners. The frame loop (the director) fills the
// context in when it is made; the node layer itself knows nothing of the director, the action
// manager or the event dispatcher, only these interfaces.
#include <cstddef>
#include <cstdint>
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
    // Counters of the engine's node trees: a change to any tree (a child added or removed, a
    // z-order changed), and the order in which children arrived (ties of z-order go by it).
    uint64_t treeRevision = 0;
    unsigned nextArrival = 0;

    // The running engine's context (main thread only). The director fills the pointers in when it
    // starts and empties them when it stops; while they are null (nodes drawn by a tool or a
    // benchmark without a director) timers, actions and listeners are not kept, as nothing would
    // run them.
    static NodeServices& instance();
};

}  // namespace stage
