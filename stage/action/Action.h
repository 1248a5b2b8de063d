#pragma once
// Timed actions that change a node over time. Every action is driven by the frame's elapsed time.
// Interval actions are linear in time: at elapsed e of duration d they show progress e / d.
// Time is carried over exactly: when a step of a sequence ends inside a frame, the next step
// starts in the same frame with the remaining time, so long sequences and repeats do not drift.
//
// create() returns an autoreleased action; Node::runAction retains it while it runs. An action
// runs on one node at a time.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"

namespace stage {

class Node;

class Action : public Ref {
public:
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds of frame time and returns the time left over after the action
    // finished within this step (0 while it is still running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    Node* getTarget() const { return target_; }
    // A fresh, unstarted copy (sequences and repeats restart their parts from copies).
    virtual Action* clone() const = 0;

protected:
    Node* target_ = nullptr;
};

// An action with a duration. Subclasses implement update(t) with t in [0, 1].
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    virtual void update(float t) = 0;
    virtual FiniteTimeAction* reverse() const { return nullptr; }
    FiniteTimeAction* clone() const override = 0;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0.f ? 0.f : duration) {}
    float duration_;
    double elapsed_ = 0.0;
    bool firstStep_ = true;
    bool done_ = false;
};

class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, const Vec2& target);
    void startWithTarget(Node* target) override;
    void update(float t) override;  // at t = 1 the node is exactly at the target
    MoveTo* clone() const override;

protected:
    MoveTo(float d, const Vec2& p) : FiniteTimeAction(d), end_(p) {}
    Vec2 start_, end_;
};

// A move-to whose way from the start is taken in whole steps: at progress t the node stands at
// start + round((end - start) * t / step) * step on each axis (and exactly at the target at the
// end), so it jumps one step at a time, each after the same span of seconds. A step of 0 (the
// start) moves smoothly, exactly as MoveTo. The step may change while the action runs; the node
// then keeps to the new steps from its start at the next update.
class SteppedMoveTo : public MoveTo {
public:
    static SteppedMoveTo* create(float duration, const Vec2& target, float step = 0.f);
    void update(float t) override;
    SteppedMoveTo* clone() const override;
    void setStep(float step) { step_ = step > 0.f ? step : 0.f; }

protected:
    SteppedMoveTo(float d, const Vec2& p, float step) : MoveTo(d, p) { setStep(step); }
    float step_ = 0.f;
};

class ScaleBy : public FiniteTimeAction {
public:
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleBy* reverse() const override;  // scales by 1/sx, 1/sy
    ScaleBy* clone() const override;

protected:
    ScaleBy(float d, float sx, float sy) : FiniteTimeAction(d), byX_(sx), byY_(sy) {}
    float byX_, byY_;
    float startX_ = 1.f, startY_ = 1.f;
};

class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* reverse() const override;
    RotateBy* clone() const override;

protected:
    RotateBy(float d, float delta) : FiniteTimeAction(d), delta_(delta) {}
    float delta_;
    float start_ = 0.f;
};

// Jumps along a parabola-shaped path to a position: `jumps` hops of the given height.
class JumpTo : public FiniteTimeAction {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    JumpTo* clone() const override;

protected:
    JumpTo(float d, const Vec2& p, float h, int n) : FiniteTimeAction(d), end_(p), height_(h), jumps_(n) {}
    Vec2 start_, end_;
    float height_;
    int jumps_;
};

// Toggles visibility `blinks` times over the duration; at the end the node's visibility is what it
// was at the start (also when stopped early).
class Blink : public FiniteTimeAction {
public:
    static Blink* create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;

protected:
    Blink(float d, int n) : FiniteTimeAction(d), blinks_(n) {}
    int blinks_;
    bool originalVisible_ = true;
};

class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    FadeTo(float d, uint8_t o) : FiniteTimeAction(d), to_(o) {}
    uint8_t from_ = 255;
    uint8_t to_;
};

class FadeIn : public FadeTo {  // to 255
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;

protected:
    explicit FadeIn(float d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {  // to 0
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;

protected:
    explicit FadeOut(float d) : FadeTo(d, 0) {}
};

class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float duration);
    void update(float) override {}
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    explicit DelayTime(float d) : FiniteTimeAction(d) {}
};

// Calls a function once (duration 0). CallFuncN passes the target node.
class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;  // calling once is its own reverse

protected:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

class CallFuncN : public FiniteTimeAction {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

protected:
    explicit CallFuncN(std::function<void(Node*)> fn) : FiniteTimeAction(0.f), fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
    bool called_ = false;
};

// Runs its actions one after the other.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override;
    void stop() override;
    void update(float t) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;
    ~Sequence() override;

protected:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    size_t current_ = 0;
};

// Repeats an action for ever, restarting it with the time left over from each cycle.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    RepeatForever* clone() const override;
    ~RepeatForever() override;

protected:
    explicit RepeatForever(FiniteTimeAction* a);
    RefPtr<FiniteTimeAction> inner_;
    unsigned cycles_ = 0;
};

// A list of picture files shown one after the other, `delayPerFrame` seconds each.
class Animation : public Ref {
public:
    static Animation* create(const std::vector<std::string>& frames, float delayPerFrame, bool restoreOriginalFrame);
    const std::vector<std::string>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    bool getRestoreOriginalFrame() const { return restore_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

protected:
    Animation() = default;
    std::vector<std::string> frames_;
    float delay_ = 0.f;
    bool restore_ = false;
};

// Frame animation: calls target->setDisplayFrameName(frame) as frames change; with restore set,
// the picture the target showed before the animation started is shown again when it ends.
class Animate : public FiniteTimeAction {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;
    ~Animate() override;
    int getCurrentFrameIndex() const { return currentFrame_; }

protected:
    explicit Animate(Animation* a);
    RefPtr<Animation> animation_;
    int currentFrame_ = -1;
    std::string originalFrame_;  // what the target showed before the start
};

}  // namespace stage
