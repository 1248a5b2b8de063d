#pragma once
// Runs the actions of every node. It skips nodes that are not running (not in the running scene,
// or the scene is not yet entered); a paused action keeps its progress and resumes where it was.
#include <cstddef>
#include <vector>

#include "stage/base/RefPtr.h"
#include "stage/node/NodeServices.h"

namespace stage {

class Node;
class Action;

class ActionManager final : public ActionRunner {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target) override;  // retains, starts with the target
    void removeAllActionsFromTarget(Node* target) override;
    void removeAction(Action* action) override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    // Steps the actions of running nodes; finished ones are removed. An action added from a call
    // step during the update gets the rest of the frame after that call (so an action that
    // restarts itself from its own end keeps its pace); any other action added during the update
    // starts stepping in the next frame.
    void update(float dt);
    void clear();

    // Set by an action while its finishing step runs (a call step's function, say): how much of
    // the frame's time is left after that point. 0 outside such a step.
    float timeLeftInFrame() const { return timeLeftInFrame_; }
    void setTimeLeftInFrame(float seconds) { timeLeftInFrame_ = seconds; }
    // The running engine's manager (the director's); null while no director runs.
    static ActionManager* running();

private:
    float timeLeftInFrame_ = 0.f;
    struct Entry {
        Node* target;
        RefPtr<Action> action;  // held until the entry is swept
        bool removed;
        float carry = 0.f;  // time of this frame still to run, for actions added by a call step
    };
    void drop(size_t index);  // stops the action and marks or erases its entry
    void sweep();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace stage
