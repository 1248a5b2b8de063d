#pragma once
// What a phone host asks of the presenter on its OpenGL ES 2 surface, whichever way it draws:
// Gles2FramePresenter (frames drawn in memory, the changed areas uploaded into one texture) or
// Gles2ListPresenter (each frame's draw list played by the GPU, Gles2Player).
//
// GL thread only (the thread whose context is current). After a context loss (a phone's surface
// went away), attach() in the new context makes the GL objects again and redraw() shows the same
// picture from what the presenter keeps outside GL, without the renderer drawing anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stage/render/Presenter.h"

namespace stage {

class Gles2SurfacePresenter : public Presenter {
public:
    // Makes the GL objects in the current context, forgetting any of an earlier context (which is
    // gone with its objects). False when the context refuses them (error()).
    virtual bool attach() = 0;
    // The context went away: its objects are forgotten, not deleted.
    virtual void detach() = 0;
    // Deletes the GL objects while their context is still current.
    virtual void release() = 0;
    virtual bool attached() const = 0;
    virtual const std::string& error() const = 0;
    // The surface's size in pixels: the picture covers it (pixel for pixel when it is the frame's).
    virtual void setViewport(int width, int height) = 0;
    // Shows the last frame again, whole (after a new context, or a swap without a new frame,
    // whose back buffer is undefined). False when not attached or nothing was shown yet.
    virtual bool redraw() = 0;

    // What the last present or redraw handed to GL: bytes (pixels, vertices, uniforms) and draw calls.
    struct GlTraffic {
        uint64_t bytes = 0;
        uint32_t drawCalls = 0;
    };
    virtual GlTraffic lastTraffic() const = 0;

protected:
    using Presenter::Presenter;
};

}  // namespace stage
