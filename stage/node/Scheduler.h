#pragma once
// Drives per-node timers and per-frame updates. It skips nodes that are not running (not in the running scene, or the
// scene is not yet entered); a paused timer keeps its progress and resumes where it was.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

class Node;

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
        bool update;       // per-frame update() rather than a keyed callback
        bool removed;
    };
    Timer* find(const Node* target, const std::string& key, bool update);
    void sweep();
    std::vector<Timer> timers_;
    bool updating_ = false;
};

}  // namespace stage
