#pragma once
// The director runs the frame loop: it owns the running scene, the scheduler, the action manager
// and the event dispatcher. There is no scene stack: a scene is replaced, directly or through a
// transition.
//
// One frame (drawFrame):
//   1. a scene change requested earlier takes effect (the old scene exits and is released);
//   2. tasks posted to the main queue run;
//   3. timers and actions advance by dt;
//   4. the frame is drawn (the host's draw hook);
//   5. the release pool drains.
// So a change requested during a frame is first seen in the next one, and the frame that asked
// for it is still drawn with the old scene. While the loop is stopped (background) drawFrame does
// nothing at all: no time passes for actions and timers, and queued tasks wait.
#include <functional>

#include "stage/action/ActionManager.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"
#include "stage/director/View.h"
#include "stage/input/EventDispatcher.h"
#include "stage/node/Scheduler.h"

namespace stage {

class Engine;

class View;
class Scene;

class Director {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static Director& instance();

    // The window size is the view's frame size (0 x 0 without a view).
    Size getWinSize() const;
    View* getView() const { return view_.get(); }
    void setView(View* view);  // retains

    // The step of a frame where no display gives one: the scripted runner's frames, and the first
    // frame of a host that measures its display's refresh (FrameClock) before it has measured it.
    // Hosts that draw at the display's refresh do not wait for it.
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    EventDispatcher* getEventDispatcher() { return &dispatcher_; }

    // The first scene; takes effect at the start of the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene (or the pending one). A transition scene runs first and
    // hands over to its incoming scene when it ends.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    // The scene the user sees: the transition's incoming scene while one runs, else the running.
    Scene* getVisibleScene() const;
    bool isSceneChangePending() const { return static_cast<bool>(next_); }

    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }

    void drawFrame(float dt);
    unsigned getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }  // time that passed for actions

    // The app ends itself: the host's end hook is told, and isEnded() turns true.
    void end();
    bool isEnded() const { return ended_; }

    // View (window pixels, origin top left, y down) <-> scene (origin bottom left, y up).
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& scenePoint) const;

    // Host hooks.
    void setDrawHook(std::function<void(Scene* running)> hook) { drawHook_ = std::move(hook); }
    void setEndHook(std::function<void()> hook) { endHook_ = std::move(hook); }
    // Called whenever a non-transition scene becomes the running scene.
    void setSceneChangedHook(std::function<void(Scene*)> hook) { sceneHook_ = std::move(hook); }

    // Called by a transition when it has finished: its incoming scene becomes the running scene.
    void finishTransition(Scene* transition, Scene* incoming);

    // Drops every scene, timer, action, listener and hook and releases pending objects
    // (used between tests and when a host shuts down).
    void reset();

    ~Director();

    // The size a new view takes (View::create): the engine's view size, and the window's
    // size once the host changed it (Engine::setViewSize).
    const Size& getViewSize() const { return viewSize_; }
    void setViewSize(const Size& size) { viewSize_ = size; }
    // What the app asks of the GL context (View::setGLContextAttrs).
    const GLContextAttrs& getContextAttrs() const { return contextAttrs_; }
    void setContextAttrs(const GLContextAttrs& attrs) { contextAttrs_ = attrs; }

private:
    friend class Engine;
    explicit Director(const Size& viewSize);
    void setNextScene();

    Size viewSize_;
    GLContextAttrs contextAttrs_;
    RefPtr<View> view_;
    double interval_ = 1.0 / 60.0;
    bool stats_ = false;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher dispatcher_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    bool animating_ = true;
    bool ended_ = false;
    unsigned frames_ = 0;
    double totalTime_ = 0.0;
    std::function<void(Scene*)> drawHook_;
    std::function<void()> endHook_;
    std::function<void(Scene*)> sceneHook_;
};

}  // namespace stage
