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
    // Steps the actions of running nodes; finished ones are removed. An action added from a call
    // step during the update gets the rest of the frame after that call (so an action that
    // restarts itself from its own end keeps its pace); any other action added during the update
    // starts stepping in the next frame.
    void update(float dt);
    void clear();

    // Set by an action while its finishing step runs (a call step's function, say): how much of
    // the frame's time is left after that point. 0 outside such a step.
    static float timeLeftInFrame();
    static void setTimeLeftInFrame(float seconds);

private:
    struct Entry {
        Node* target;
        Action* action;
        bool removed;
        float carry = 0.f;  // time of this frame still to run, for actions added by a call step
    };
    void drop(size_t index);  // stops the action and marks or erases its entry
    void sweep();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace stage
