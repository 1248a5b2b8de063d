#pragma once
// Drives per-node timers and per-frame updates, and the actions of every node (ActionManager).
// Both skip nodes that are not running (not in the running scene, or the scene is not yet
// entered); a paused timer or action keeps its progress and resumes where it was.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class Node;
class Action;

class Scheduler {
public:
    // interval 0 means every frame. Scheduling an existing key again replaces its interval.
    void schedule(Node* target, std::function<void(float)> cb, float interval, const std::string& key);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    void scheduleUpdate(Node* target);  // target->update(dt) every frame
    void unscheduleUpdate(Node* target);
    // Runs due timers of running nodes. A timer whose interval passed several times in one long
    // frame fires once with the elapsed time since it last fired.
    void update(float dt);
    void clear();

private:
    struct Timer {
        Node* target;
        std::string key;
        std::function<void(float)> cb;
        float interval;
        double clock;      // time this timer has run (while its node was running)
        double due;        // clock value at which it fires next
        double lastFired;  // clock value when it last fired
        bool update;  // per-frame update() rather than a keyed callback
        bool removed;
    };
    Timer* find(const Node* target, const std::string& key, bool update);
    void sweep();
    std::vector<Timer> timers_;
    bool updating_ = false;
};

class ActionManager {
public:
    void addAction(Action* action, Node* target);  // retains, starts with the target
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Steps the actions of running nodes; finished ones are removed. Actions added during the
    // update (e.g. from a call step) start stepping in the next frame.
    void update(float dt);
    void clear();

private:
    struct Entry {
        Node* target;
        Action* action;
        bool removed;
    };
    void drop(size_t index);  // stops the action and marks or erases its entry
    void sweep();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace stage
