#include "stage/director/Transition.h"

#include <algorithm>
#include <cmath>

#include "stage/director/Director.h"
#include "stage/render/Canvas.h"

namespace stage {

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* in) {
    if (!in || !Scene::init()) return false;
    duration_ = std::max(0.f, duration);
    in_.reset(in);
    // What the user sees now is what turns into the new scene (the incoming scene of a transition
    // still running, if any).
    Scene* shown = Director::instance().getVisibleScene();
    out_.reset(shown == in ? nullptr : shown);
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // The incoming scene starts now, so its actions and timers run during the transition.
    if (in_ && !in_->isRunning()) in_->onEnter();
    scheduleUpdate();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (finished_) return;
    if (out_ && !keepOut_ && out_->isRunning()) out_->onExit();
    if (in_ && !keepIn_ && in_->isRunning()) in_->onExit();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (finished_) return;
    if (out_ && !keepOut_) out_->cleanup();
    if (in_ && !keepIn_) in_->cleanup();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += double(dt);
    // A duration of n frames ends on the n-th frame: rounding of the steps is forgiven up to a
    // tiny fraction of any frame interval.
    constexpr double kSlack = 1e-5;
    if (elapsed_ + kSlack >= double(duration_)) finish();
}

void TransitionScene::finish() {
    elapsed_ = duration_;
    finished_ = true;
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        out_->cleanup();
    }
    // The director drops this transition; the scheduler holds it until this update returns, and
    // the old scene goes with it.
    Director::instance().finishTransition(this, in_.get());
}

void TransitionScene::visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    if (!visible_) return;
    drawTransition(queue, parentWorld, parentOpacity);
}

// ---- fade through black ----

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return initAndAutorelease(new TransitionFade(),
                              [&](TransitionFade& t) { return t.initWithDuration(duration, scene); });
}

uint8_t TransitionFade::coverOpacity() const {
    const float p = std::clamp(getProgress(), 0.f, 1.f);
    const float cover = p <= 0.5f ? p * 2.f : (1.f - p) * 2.f;
    return static_cast<uint8_t>(std::clamp(std::lround(cover * 255.f), 0L, 255L));
}

void TransitionFade::drawTransition(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    Scene* shown = getProgress() < 0.5f ? out_.get() : in_.get();
    if (shown) shown->visit(queue, parentWorld, parentOpacity);
    const Size win = Director::instance().getWinSize();
    const float alpha = static_cast<float>(coverOpacity()) * std::clamp(parentOpacity, 0.f, 1.f);
    queue.fillRect(parentWorld, Rect(0.f, 0.f, win.width, win.height),
                   Color4B(0, 0, 0, static_cast<uint8_t>(std::lround(alpha))));
}

// ---- horizontal flip ----

TransitionFlipX* TransitionFlipX::create(float duration, Scene* scene) {
    return initAndAutorelease(new TransitionFlipX(),
                              [&](TransitionFlipX& t) { return t.initWithDuration(duration, scene); });
}

float TransitionFlipX::squash() const {
    const float p = std::clamp(getProgress(), 0.f, 1.f);
    return p < 0.5f ? 1.f - 2.f * p : 2.f * p - 1.f;
}

void TransitionFlipX::drawTransition(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) {
    Scene* shown = getProgress() < 0.5f ? out_.get() : in_.get();
    const float s = squash();
    if (!shown || s <= 0.f) return;  // edge-on: nothing to see
    const float cx = Director::instance().getWinSize().width * 0.5f;
    AffineTransform flip;  // x' = cx + (x - cx) * s
    flip.a = s;
    flip.tx = cx * (1.f - s);
    shown->visit(queue, parentWorld.concat(flip), parentOpacity);
}

}  // namespace stage
