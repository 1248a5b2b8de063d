#include "stage/base/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "stage/action/Action.h"
#include "stage/node/Node.h"

namespace stage {

// ---- Scheduler ----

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
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.removed && !t.update && t.target == target && t.key == key;
    });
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
            target->retain();
            target->update(dt);
            target->release();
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
            t.due += (missed + 1.0) * t.interval;
        }
        std::function<void(float)> cb = t.cb;
        target->retain();  // the callback may remove its own node
        cb(sinceLast);
        target->release();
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
        for (Timer& t : timers_) t.removed = true;
        return;
    }
    timers_.clear();
}

// ---- ActionManager ----

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (e.action == action && !e.removed) return;  // already running
    }
    action->retain();
    entries_.push_back(Entry{target, action, false, updating_ ? timeLeftInFrame() : 0.f});
    action->startWithTarget(target);
}

namespace {
float g_timeLeftInFrame = 0.f;
}

float ActionManager::timeLeftInFrame() { return g_timeLeftInFrame; }
void ActionManager::setTimeLeftInFrame(float seconds) { g_timeLeftInFrame = seconds; }

void ActionManager::drop(size_t index) {
    Entry& e = entries_[index];
    if (e.removed) return;
    e.removed = true;
    if (e.action->getTarget()) e.action->stop();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target == target) drop(i);
    }
    sweep();
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].action == action) drop(i);
    }
    sweep();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return !e.removed && e.target == target; }));
}

void ActionManager::update(float dt) {
    const bool outer = !updating_;
    updating_ = true;
    // Actions added during this update (from a call step, say) start stepping next frame.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed || !entries_[i].target->isRunning()) continue;
        Node* target = entries_[i].target;
        Action* action = entries_[i].action;
        // A call step may stop this action or free its node: the entry keeps the action alive
        // until the sweep below, and the node is held for the duration of the step.
        target->retain();
        action->step(dt);
        if (!entries_[i].removed && action->isDone()) drop(i);
        target->release();
    }
    // Actions that call steps started during this update: the rest of the frame after the call.
    // They may start further ones, which are appended and picked up by the same loop.
    for (size_t i = count; i < entries_.size(); ++i) {
        const float carry = entries_[i].carry;
        entries_[i].carry = 0.f;
        if (carry <= 0.f || entries_[i].removed || !entries_[i].target->isRunning()) continue;
        Node* target = entries_[i].target;
        Action* action = entries_[i].action;
        target->retain();
        action->step(carry);
        if (!entries_[i].removed && action->isDone()) drop(i);
        target->release();
    }
    if (outer) {
        updating_ = false;
        sweep();
    }
}

void ActionManager::sweep() {
    if (updating_) return;
    std::vector<Action*> dead;
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        if (e.removed) dead.push_back(e.action);
        return e.removed;
    });
    entries_.erase(keep, entries_.end());
    // Releasing may free nodes (a CallFuncN holding the last reference...) which come back here.
    for (Action* a : dead) a->release();
}

void ActionManager::clear() {
    for (Entry& e : entries_) e.removed = true;
    sweep();
}

}  // namespace stage
