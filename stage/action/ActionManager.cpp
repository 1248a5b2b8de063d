#include "stage/action/ActionManager.h"

#include <algorithm>

#include "stage/action/Action.h"
#include "stage/node/NodeServices.h"
#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"

namespace stage {

// Out of line: an entry holds its action, which is only declared in the header.
ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const Entry& e : entries_) {
        if (e.action == action && !e.removed) return;  // already running
    }
    entries_.push_back(Entry{target, RefPtr<Action>(action), false, updating_ ? timeLeftInFrame() : 0.f});
    action->startWithTarget(target);
}

ActionManager* ActionManager::running() { return dynamic_cast<ActionManager*>(NodeServices::instance().actions); }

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
        Action* action = entries_[i].action.get();
        // A call step may stop this action or free its node: the entry keeps the action alive
        // until the sweep below, and the node is held for the duration of the step.
        const RefPtr<Node> hold(target);
        action->step(dt);
        if (!entries_[i].removed && action->isDone()) drop(i);
    }
    // Actions that call steps started during this update: the rest of the frame after the call.
    // They may start further ones, which are appended and picked up by the same loop.
    for (size_t i = count; i < entries_.size(); ++i) {
        const float carry = entries_[i].carry;
        entries_[i].carry = 0.f;
        if (carry <= 0.f || entries_[i].removed || !entries_[i].target->isRunning()) continue;
        Node* target = entries_[i].target;
        Action* action = entries_[i].action.get();
        const RefPtr<Node> hold(target);
        action->step(carry);
        if (!entries_[i].removed && action->isDone()) drop(i);
    }
    if (outer) {
        updating_ = false;
        sweep();
    }
}

void ActionManager::sweep() {
    if (updating_) return;
    // Letting go of an action may free nodes (a CallFuncN holding the last reference...) which
    // come back here: the removed actions are taken out first and let go of (as `dead` goes) only
    // once the list is whole again.
    std::vector<RefPtr<Action>> dead;
    for (Entry& e : entries_) {
        if (e.removed) dead.push_back(std::move(e.action));
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
}

void ActionManager::clear() {
    for (Entry& e : entries_) e.removed = true;
    sweep();
}

}  // namespace stage
