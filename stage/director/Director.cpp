#include "stage/director/Director.h"

#include "stage/base/EngineSlot.h"
#include "stage/base/MainQueue.h"
#include "stage/base/MainThread.h"
#include "stage/base/Ref.h"
#include "stage/base/RefPtr.h"
#include "stage/director/Engine.h"
#include "stage/director/View.h"
#include "stage/director/Transition.h"
#include "stage/input/TextInput.h"
#include "stage/node/NodeServices.h"
#include "stage/node/Scene.h"

namespace stage {

Director& Director::instance() { return engineService<Director>("Director (the director)"); }

Director::Director(const Size& viewSize) : viewSize_(viewSize) {
    // Nodes reach their timers, actions and listeners through the node layer's context; input
    // goes to the running scene, in the view's coordinates.
    NodeServices& services = NodeServices::instance();
    services.scheduler = &scheduler_;
    services.actions = &actions_;
    services.listeners = &dispatcher_;
    services.winSize = [this] { return getWinSize(); };
    dispatcher_.setRootSource([this]() -> Node* { return running_.get(); });
    dispatcher_.setViewHeightSource([this] { return getWinSize().height; });
}

Director::~Director() {
    // Nodes released after the director find no timers, actions or listeners to leave.
    NodeServices& services = NodeServices::instance();
    services.scheduler = nullptr;
    services.actions = nullptr;
    services.listeners = nullptr;
    services.winSize = nullptr;
}

Size Director::getWinSize() const { return view_ ? view_->getFrameSize() : Size(); }

void Director::setView(View* view) { view_.reset(view); }

void Director::runWithScene(Scene* scene) { replaceScene(scene); }

void Director::replaceScene(Scene* scene) {
    STAGE_ASSERT_MAIN_THREAD();
    if (!scene || next_ == scene) return;
    next_.reset(scene);  // a change asked for earlier in this frame is superseded
}

Scene* Director::getVisibleScene() const {
    if (running_ && running_->isTransition()) {
        if (Scene* in = static_cast<TransitionScene*>(running_.get())->getInScene()) return in;
    }
    return running_.get();
}

void Director::setNextScene() {
    if (!next_) return;
    const RefPtr<Scene> next = std::move(next_);
    if (running_ == next.get()) return;  // already running: nothing changes
    const bool toTransition = next->isTransition();
    auto* incoming = toTransition ? static_cast<TransitionScene*>(next.get()) : nullptr;
    // A scene that goes on after the change: the new scene itself, or one the new transition
    // shows (as the scene it turns away from, or the one it brings in). It is not exited or
    // cleaned up, so its timers, actions and listeners carry on.
    auto goesOn = [&](const Scene* s) {
        return s && (s == next.get() || (incoming && (s == incoming->getOutScene() || s == incoming->getInScene())));
    };
    // Touches in progress end as cancelled while the scene that took them still gets input.
    if (toTransition) dispatcher_.cancelAllTouches();
    RefPtr<Scene> old = std::move(running_);
    running_ = next;
    if (old) {
        if (old->isTransition()) {
            // A transition cut short: each of its scenes lives on if the new scene took it.
            auto* cut = static_cast<TransitionScene*>(old.get());
            cut->setKeepInScene(goesOn(cut->getInScene()));
            cut->setKeepOutScene(goesOn(cut->getOutScene()));
            if (cut->isRunning()) cut->onExit();
            cut->cleanup();
        } else if (!goesOn(old.get())) {
            // A transition takes the old scene over and exits it when it ends.
            if (old->isRunning()) old->onExit();
            old->cleanup();
        }
        old.reset();
    }
    if (toTransition) {
        dispatcher_.setInputBlocked(true);
        next->onEnter();
    } else {
        dispatcher_.setInputBlocked(false);
        if (!next->isRunning()) next->onEnter();
        if (sceneHook_) sceneHook_(next.get());
    }
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    if (!transition || running_ != transition) return;
    RefPtr<Scene> ending = std::move(running_);
    running_.reset(incoming);
    transition->onExit();
    transition->cleanup();
    ending.reset();
    dispatcher_.setInputBlocked(false);
    if (incoming) {
        if (!incoming->isRunning()) incoming->onEnter();
        if (sceneHook_) sceneHook_(incoming);
    }
}

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() { animating_ = true; }

void Director::drawFrame(float dt) {
    STAGE_ASSERT_MAIN_THREAD();
    if (!animating_) return;
    if (dt < 0.f) dt = 0.f;
    setNextScene();
    MainQueue::instance().runPending(double(dt));
    totalTime_ += dt;
    scheduler_.update(dt);
    actions_.update(dt);
    ++frames_;
    if (drawHook_) drawHook_(running_.get());
    ReleasePool::instance().drain();
}

void Director::end() {
    ended_ = true;
    if (endHook_) endHook_();
}

Vec2 Director::convertToGL(const Vec2& viewPoint) const { return {viewPoint.x, getWinSize().height - viewPoint.y}; }

Vec2 Director::convertToUI(const Vec2& scenePoint) const { return {scenePoint.x, getWinSize().height - scenePoint.y}; }

void Director::reset() {
    next_ = nullptr;
    if (running_) {
        const RefPtr<Scene> scene = std::move(running_);
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    drawHook_ = nullptr;
    endHook_ = nullptr;
    sceneHook_ = nullptr;
    scheduler_.clear();
    actions_.clear();
    dispatcher_.clear();
    MainQueue::instance().clear();
    TextInput::instance().reset();
    // Orphans (never adopted) go now; their destructors only unregister from the managers above.
    ReleasePool::instance().drain();
    setView(nullptr);
    ReleasePool::instance().drain();
    interval_ = 1.0 / 60.0;
    stats_ = false;
    animating_ = true;
    ended_ = false;
    frames_ = 0;
    totalTime_ = 0.0;
}

}  // namespace stage
