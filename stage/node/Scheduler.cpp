/*
 * One vector holds both keyed timers and per-frame update entries, and update(dt) walks it by
 * index in the order they were added. Removal takes two steps: an entry is flagged, then sweep()
 * erases the flagged ones, but not while update() is walking, so its indexes stay valid. find()
 * and isScheduled() pass over flagged entries, so a callback can remove a key and schedule it
 * afresh. Targets are plain pointers: a node must be unscheduled before it is destroyed.
 */
#include "stage/node/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"

namespace stage {

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key, bool update) {
    for (Timer& t : timers_) {
        if (!t.removed && t.target == target && t.update == update && (update || t.key == key)) return &t;
    }
    return nullptr;
}

void Scheduler::schedule(Node* target, std::function<void(float)> cb, float interval, const std::string& key) {
    if (!target || !cb) return;
    if (interval < 0.f) interval = 0.f;
    if (Timer* t = find(target, key, false)) {
        t->cb = std::move(cb);
        t->interval = interval;
        // The new interval counts from the last firing, not from now: with lastFired 2.0 and clock
        // 2.5, an interval of 1 fires at 3.0.
        t->due = t->lastFired + interval;
        return;
    }
    timers_.push_back(Timer{target, key, std::move(cb), interval, 0.0, interval, 0.0, false, false});
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (Timer& t : timers_) {
        if (t.target == target && !t.update && t.key == key) t.removed = true;
    }
    sweep();
}

void Scheduler::unscheduleAll(Node* target) {
    for (Timer& t : timers_) {
        if (t.target == target) t.removed = true;
    }
    sweep();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.removed && !t.update && t.target == target && t.key == key; });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target || find(target, std::string(), true)) return;
    timers_.push_back(Timer{target, std::string(), nullptr, 0.f, 0.0, 0.0, 0.0, true, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (Timer& t : timers_) {
        if (t.target == target && t.update) t.removed = true;
    }
    sweep();
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Timers added by callbacks start in the next frame.
    const size_t count = timers_.size();
    for (size_t i = 0; i < count; ++i) {
        // Callbacks may add timers (reallocating the vector): never hold a reference across a call.
        if (timers_[i].removed || !timers_[i].target->isRunning()) continue;
        Node* target = timers_[i].target;
        if (timers_[i].update) {
            const RefPtr<Node> hold(target);  // update() may remove its own node
            target->update(dt);
            continue;
        }
        Timer& t = timers_[i];
        t.clock += dt;
        if (t.interval > 0.f && t.clock + 1e-9 < t.due) continue;
        const float sinceLast = static_cast<float>(t.clock - t.lastFired);
        t.lastFired = t.clock;
        if (t.interval > 0.f) {
            // Several intervals in one long frame fire once; keep the phase of the original grid.
            const double missed = std::floor((t.clock + 1e-9 - t.due) / t.interval);
            // With interval 0.5, due 1.0 and clock 2.2, missed is 2 and due becomes 2.5, not 2.7.
            t.due += (missed + 1.0) * t.interval;
        }
        // A copy, because the callback may reschedule its own key, which would replace the
        // function while it runs.
        std::function<void(float)> cb = t.cb;
        const RefPtr<Node> hold(target);  // the callback may remove its own node
        cb(sinceLast);
    }
    updating_ = false;
    sweep();
}

void Scheduler::sweep() {
    if (updating_) return;
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.removed; }),
                  timers_.end());
}

void Scheduler::clear() {
    if (updating_) {
        // update() counted its entries up front, so emptying the vector here would send its loop
        // past the end; its closing sweep() erases them.
        for (Timer& t : timers_) t.removed = true;
        return;
    }
    timers_.clear();
}

}  // namespace stage
