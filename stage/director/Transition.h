#pragma once
// Transitions between two scenes. While one runs, no input reaches either scene; when it ends the
// outgoing scene exits, is cleaned up and released, and the incoming scene takes input.
// The incoming scene is entered when the transition starts, so its actions run from then on.
#include "stage/base/RefPtr.h"
#include "stage/node/Scene.h"

namespace stage {

class TransitionScene : public Scene {
public:
    bool isTransition() const override { return true; }
    const char* kind() const override { return "scene"; }
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    float getElapsed() const { return float(elapsed_); }
    // 0..1 progress.
    float getProgress() const { return duration_ > 0.f ? float(elapsed_ / double(duration_)) : 1.f; }

    void onEnter() override;
    // Dropped before it ended (a newer scene change, or the director's reset), a transition also
    // exits and cleans up both of its scenes, except those marked as kept.
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    // The director marks the incoming scene as kept when a newer transition takes it over.
    void setKeepInScene(bool keep) { keepIn_ = keep; }
    // Likewise the outgoing scene, when the newer change goes back to it.
    void setKeepOutScene(bool keep) { keepOut_ = keep; }
    void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* in);
    // Draws the two scenes for the current progress.
    virtual void drawTransition(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) = 0;

    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_ = 0.f;
    // Summed in double: float frame steps (0.025 s is not exact in binary) add up to a hair under
    // the duration after the frame that should end it.
    double elapsed_ = 0.0;
    bool finished_ = false;
    bool keepIn_ = false;
    bool keepOut_ = false;

private:
    void finish();
};

// Fade through black: the old scene fades to black in the first half, the new one comes out of
// black in the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    // Opacity of the black cover at the current progress (0 at the ends, 255 in the middle).
    uint8_t coverOpacity() const;

protected:
    void drawTransition(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;
};

// Horizontal flip: the old scene turns edge-on in the first half, the new one turns from edge-on to
// flat in the second half; drawn as a horizontal squash about the window's vertical centre line.
class TransitionFlipX : public TransitionScene {
public:
    static TransitionFlipX* create(float duration, Scene* scene);
    // Horizontal squash factor at the current progress (1 at the ends, 0 in the middle).
    float squash() const;

protected:
    void drawTransition(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) override;
};

}  // namespace stage
