/*
 * Carries out timed changes to a node: position, scale, rotation, visibility, opacity and picture,
 * plus function calls and ways to chain or repeat these. The action manager calls
 * startWithTarget(), which records the node's state at that moment, then step() with the frame's
 * time, and stop() once isDone() holds. For simple actions step() turns time into progress and
 * hands it to update(), which computes the value from the recorded start. Sequence and
 * RepeatForever instead pass the time on to their inner actions and reuse what each step() returns
 * as left over. Both read a target_ that has become null during a step as a sign that they were
 * stopped from inside it.
 */
#include "stage/action/Action.h"

#include <algorithm>
#include <cmath>

#include "stage/action/ActionManager.h"
#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"

namespace stage {

// ---- Action ----

void Action::startWithTarget(Node* target) { target_ = target; }

void Action::stop() { target_ = nullptr; }

// ---- FiniteTimeAction ----

void FiniteTimeAction::startWithTarget(Node* target) {
    // The full reset lets one object run again after it has finished, which RepeatForever relies
    // on for each cycle.
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    firstStep_ = true;
    done_ = false;
}

// Time is summed in double and compared with the duration. With duration 1, elapsed 0.95 and dt
// 0.1, the action ends and returns about 0.05. A duration of 0 ends on the first step, so the
// division further down is not reached with a zero divisor.
float FiniteTimeAction::step(float dt) {
    if (done_) return dt;
    firstStep_ = false;
    elapsed_ += dt;
    if (elapsed_ >= static_cast<double>(duration_)) {
        const double left = elapsed_ - static_cast<double>(duration_);
        elapsed_ = duration_;
        // Set before update(), so a step() made from inside the final update returns its time
        // unused instead of finishing twice.
        done_ = true;
        // What the final update starts (a call step's function may run a new action) gets the
        // time that is left of this frame.
        ActionManager* manager = ActionManager::running();
        const float outer = manager ? manager->timeLeftInFrame() : 0.f;
        if (manager) manager->setTimeLeftInFrame(static_cast<float>(left));
        update(1.f);
        // Final updates can nest, as when a called function steps another action, so the enclosing
        // value is put back. No member is touched after update().
        if (manager) manager->setTimeLeftInFrame(outer);
        return static_cast<float>(left);
    }
    update(static_cast<float>(elapsed_ / static_cast<double>(duration_)));
    return 0.f;
}

bool FiniteTimeAction::isDone() const { return done_; }

// ---- MoveTo ----

MoveTo* MoveTo::create(float duration, const Vec2& target) { return autoreleased(new MoveTo(duration, target)); }

// The start is read here and not in create(), so a move inside a sequence sets out from where the
// previous part left the node.
void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
}

void MoveTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        // The end is set directly, since start + (end - start) may miss it by a rounding error.
        target_->setPosition(end_);
        return;
    }
    target_->setPosition(start_ + (end_ - start_) * t);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// ---- SteppedMoveTo ----

SteppedMoveTo* SteppedMoveTo::create(float duration, const Vec2& target, float step) {
    return autoreleased(new SteppedMoveTo(duration, target, step));
}

void SteppedMoveTo::update(float t) {
    if (!target_) return;
    // A step of 0 goes to the smooth move, which also keeps the divisions below from dividing by
    // zero.
    if (t >= 1.f || step_ <= 0.f) {
        MoveTo::update(t);
        return;
    }
    Vec2 way = (end_ - start_) * t;
    // With a way of 100, a step of 25 and t = 0.4, the way so far is 40; 40 / 25 = 1.6 rounds to
    // 2, so the node stands 50 from its start.
    way.x = std::round(way.x / step_) * step_;
    way.y = std::round(way.y / step_) * step_;
    target_->setPosition(start_ + way);
}

SteppedMoveTo* SteppedMoveTo::clone() const { return SteppedMoveTo::create(duration_, end_, step_); }

// ---- ScaleBy ----

ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return autoreleased(new ScaleBy(duration, sx, sy)); }

void ScaleBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (target) {
        startX_ = target->getScaleX();
        startY_ = target->getScaleY();
    }
}

// The factor applies to the scale found at the start: from 2 with factor 1.5 the end is 3, and t =
// 0.5 gives 2.5. Repeating the action therefore compounds the scale.
void ScaleBy::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setScale(startX_ * byX_, startY_ * byY_);
        return;
    }
    target_->setScale(startX_ + (startX_ * byX_ - startX_) * t, startY_ + (startY_ * byY_ - startY_) * t);
}

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, so 0 stands in for it and no division by zero takes place.
    return ScaleBy::create(duration_, byX_ != 0.f ? 1.f / byX_ : 0.f, byY_ != 0.f ? 1.f / byY_ : 0.f);
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, byX_, byY_); }

// ---- RotateBy ----

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    return autoreleased(new RotateBy(duration, deltaDegrees));
}

void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (target) start_ = target->getRotation();
}

// Each update is computed from start_ and not from the last angle, so rounding errors do not add
// up over the frames.
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * std::min(t, 1.f));
}

RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }

RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }

// ---- JumpTo ----

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return autoreleased(new JumpTo(duration, position, height, jumps));
}

void JumpTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target ? target->getPosition() : Vec2();
}

void JumpTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setPosition(end_);
        return;
    }
    float hop = 0.f;
    if (jumps_ > 0) {
        // Each hop is a parabola: 0 at its ends, the full height in its middle.
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
        // The factor 4 brings the peak of frac * (1 - frac), which is 0.25, up to 1. With 2 jumps
        // and t = 0.25, frac is 0.5 and hop is the full height.
        hop = height_ * 4.f * frac * (1.f - frac);
    }
    const Vec2 delta = end_ - start_;
    target_->setPosition(start_.x + delta.x * t, start_.y + delta.y * t + hop);
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration_, end_, height_, jumps_); }

// ---- Blink ----

Blink* Blink::create(float duration, int blinks) { return autoreleased(new Blink(duration, blinks)); }

void Blink::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (target) originalVisible_ = target->isVisible();
}

void Blink::update(float t) {
    if (!target_) return;
    // No blinks leaves the node as it was, and returning here avoids dividing by zero below.
    if (t >= 1.f || blinks_ <= 0) {
        target_->setVisible(originalVisible_);
        return;
    }
    // Each blink: the first half of its slice toggled, the second half back as it was.
    const float slice = 1.f / static_cast<float>(blinks_);
    const float m = std::fmod(t, slice);
    // With 2 blinks the slice is 0.5: the node is toggled for t from 0 to 0.25 and from 0.5 to
    // 0.75, and as it was in between.
    target_->setVisible(m >= slice * 0.5f ? originalVisible_ : !originalVisible_);
}

void Blink::stop() {
    // Must come before the base stop(), which clears target_.
    if (target_) target_->setVisible(originalVisible_);
    FiniteTimeAction::stop();
}

Blink* Blink::clone() const { return Blink::create(duration_, blinks_); }

// ---- FadeTo / FadeIn / FadeOut ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return autoreleased(new FadeTo(duration, opacity)); }

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) {
        target_->setOpacity(to_);
        return;
    }
    const float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    // Rounded to the nearest whole value, not cut: from 255 to 0 at t = 0.5, v is 127.5 and the
    // opacity becomes 128.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

// The fade begins at whatever opacity the node has when started, so a node already at 255 shows no
// change.
FadeIn* FadeIn::create(float duration) { return autoreleased(new FadeIn(duration)); }
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }

FadeOut* FadeOut::create(float duration) { return autoreleased(new FadeOut(duration)); }
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) { return autoreleased(new DelayTime(duration)); }
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }
// A wait is the same in both directions; returning a copy rather than null lets a sequence that
// holds one be reversed.
DelayTime* DelayTime::reverse() const { return clone(); }

// ---- CallFunc / CallFuncN ----

CallFunc* CallFunc::create(std::function<void()> fn) { return autoreleased(new CallFunc(std::move(fn))); }

void CallFunc::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float /*t*/) {
    if (called_) return;
    // Marked before the call, so a function that leads back into update() does not run itself
    // again. startWithTarget() clears the mark, which gives one call per cycle under
    // RepeatForever.
    called_ = true;
    if (!fn_) return;
    // A copy: the function may stop the action that holds it.
    std::function<void()> fn = fn_;
    fn();
}

CallFunc* CallFunc::clone() const { return CallFunc::create(fn_); }
CallFunc* CallFunc::reverse() const { return clone(); }

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) { return autoreleased(new CallFuncN(std::move(fn))); }

void CallFuncN::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    called_ = false;
}

void CallFuncN::update(float /*t*/) {
    if (called_) return;
    called_ = true;
    if (!fn_) return;
    // Copied for the same reason as in CallFunc.
    std::function<void(Node*)> fn = fn_;
    fn(target_);
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(fn_); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

// ---- Sequence ----

namespace {
std::vector<RefPtr<FiniteTimeAction>> withoutNulls(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> out;
    for (FiniteTimeAction* a : actions) {
        if (a) out.emplace_back(a);
    }
    return out;
}

// Skips nulls just as withoutNulls() does, so the duration matches the parts that are kept.
float totalDuration(const std::vector<FiniteTimeAction*>& actions) {
    double sum = 0.0;
    for (FiniteTimeAction* a : actions) {
        if (a) sum += a->getDuration();
    }
    return static_cast<float>(sum);
}
}  // namespace

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : FiniteTimeAction(totalDuration(actions)), actions_(withoutNulls(actions)) {}

Sequence::~Sequence() = default;

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}

// Only the first part starts now. Later ones start in step() when their turn comes, so they record
// the node's state as it is then.
void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

// With parts of 0.3 and 0.5 seconds and dt 0.4, the first part returns about 0.1, and the second
// starts and advances by that within the same call. An empty sequence finishes at once and returns
// all of dt.
float Sequence::step(float dt) {
    if (done_) return dt;
    firstStep_ = false;
    elapsed_ += dt;
    float left = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        const float rest = a->step(left);
        if (!target_) return 0.f;  // a call step stopped this sequence
        if (!a->isDone()) return 0.f;
        // Stopped before the next part starts: Blink and Animate may put the node back as it was
        // here, and the next part must record that state.
        a->stop();
        ++current_;
        // The next step starts in this same frame with whatever time the last one left over.
        if (current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
        left = rest;
    }
    done_ = true;
    elapsed_ = duration_;
    return left;
}

bool Sequence::isDone() const { return done_; }

// Earlier parts were stopped in step() and later ones have not started, so only the current part
// can need it. The target check avoids stopping a part twice.
void Sequence::stop() {
    if (current_ < actions_.size() && actions_[current_]->getTarget()) actions_[current_]->stop();
    FiniteTimeAction::stop();
}

void Sequence::update(float t) {
    // Only used when something drives the sequence by progress instead of by step().
    const double goal = static_cast<double>(t) * duration_;
    // Only the missing time is stepped: at t = 0.5 of 4 seconds with 1.5 elapsed, that is 0.5.
    // Progress that goes backwards does nothing.
    if (goal > elapsed_) step(static_cast<float>(goal - elapsed_));
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> parts;
    for (const auto& a : actions_) parts.push_back(a->clone());
    return Sequence::create(parts);
}

// Reverses both the order and each part. One part without a reverse, such as MoveTo, makes the
// whole result null, so callers must check for it.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> parts;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;  // a part that cannot run backwards
        parts.push_back(r);
    }
    return Sequence::create(parts);
}

// ---- RepeatForever ----

RepeatForever::RepeatForever(FiniteTimeAction* a) : inner_(a) {}

RepeatForever::~RepeatForever() = default;

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    cycles_ = 0;
    inner_->startWithTarget(target);
}

// With an inner action of 0.25 seconds and dt 0.6, two cycles finish and the third starts with
// about 0.1 in the same frame. The guard bounds the cycles per frame for very short actions; time
// still left after that is dropped.
float RepeatForever::step(float dt) {
    float left = dt;
    // An inner action of no length runs once per frame rather than spinning here.
    for (int guard = 0; guard < 100000; ++guard) {
        const float rest = inner_->step(left);
        if (!target_) return 0.f;  // stopped from inside a call step
        if (!inner_->isDone()) return 0.f;
        ++cycles_;
        inner_->stop();
        // Restarted before the check for leftover time, so the inner action is ready for the next
        // frame even when this one is used up.
        inner_->startWithTarget(target_);
        if (rest <= 0.f || inner_->getDuration() <= 0.f) return 0.f;
        left = rest;
    }
    return 0.f;
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }

// ---- Animation / Animate ----

Animation* Animation::create(const std::vector<std::string>& frames, float delayPerFrame, bool restoreOriginalFrame) {
    Animation* a = new Animation();
    a->frames_ = frames;
    a->delay_ = delayPerFrame < 0.f ? 0.f : delayPerFrame;
    a->restore_ = restoreOriginalFrame;
    return autoreleased(a);
}

// The duration is taken from the animation once, here; create() has already turned away a null
// animation.
Animate::Animate(Animation* a) : FiniteTimeAction(a->getDuration()), animation_(a) {}

Animate::~Animate() = default;

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    return autoreleased(new Animate(animation));
}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // No real index is -1, so the first update sets a picture even for frame 0.
    currentFrame_ = -1;
    if (target && animation_->getRestoreOriginalFrame()) originalFrame_ = target->getDisplayFrameName();
}

void Animate::update(float t) {
    if (!target_) return;
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    const int n = static_cast<int>(frames.size());
    // Frame i shows from i * delay on; the small bias keeps a frame boundary that the clock hits
    // exactly from rounding down to the previous frame.
    int index = static_cast<int>(std::floor(static_cast<double>(t) * n + 1e-5));
    // At t = 1 with 4 frames the index comes out as 4, one past the end, and is brought back to 3.
    index = std::clamp(index, 0, n - 1);
    if (index != currentFrame_) {
        currentFrame_ = index;
        target_->setDisplayFrameName(frames[static_cast<size_t>(index)]);
    }
}

void Animate::stop() {
    // Needs target_, so it runs before the base stop() clears it. This also restores the picture
    // when the animation is stopped early.
    if (target_ && animation_->getRestoreOriginalFrame()) target_->setDisplayFrameName(originalFrame_);
    FiniteTimeAction::stop();
}

// The copy shares the same Animation object but keeps its own frame index and original picture.
Animate* Animate::clone() const { return Animate::create(animation_.get()); }

}  // namespace stage
