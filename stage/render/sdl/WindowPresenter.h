#pragma once
// Frames shown in a desktop window through SDL: the choice of presenter, from what the machine
// has, and the renderer that draws for a window.
// - a GPU: Gles2WindowPresenter (render/gles2/), the GPU draws every frame from its draw list in
//   an OpenGL ES 2 context on the window; where no such context can be had, TexturePresenter, an
//   accelerated SDL renderer: the frame lives in a streaming texture of the window's size, into
//   which only the changed rectangles are uploaded, and the texture is drawn and presented;
// - no GPU (none at all, or only a software OpenGL such as Mesa's llvmpipe, which would spend the
//   CPU that drawing in memory saves): SurfacePresenter, the window surface; the changed
//   rectangles are copied into it and only they are sent to the display
//   (SDL_UpdateWindowSurfaceRects, MIT-SHM on X11).
#include <memory>
#include <string>

#include "stage/render/Presenter.h"
#include "stage/render/Renderer.h"

struct SDL_Window;

namespace stage {

class WindowPresenter {
public:
    enum class Kind {
        AUTO,     // from what the machine has
        SURFACE,  // the window surface
        TEXTURE,  // a texture of an SDL renderer (accelerated where it can be)
        GPU,      // the draw lists played in an OpenGL ES 2 context on the window
    };
    struct GpuCheck {
        bool gpu = false;
        std::string glRenderer;  // the OpenGL renderer string, when a context could be made
        std::string reason;      // why this answer, in a few words
    };

    // Whether the machine has a GPU to draw with: a hardware OpenGL renderer. On Linux, without a
    // DRM device (/dev/dri) or an NVIDIA one there is none and no OpenGL is loaded to ask. Asked
    // once a process (the answer is kept).
    static GpuCheck checkGpu();
    // Whether a window for this kind of presenter must be made for OpenGL (SDL_WINDOW_OPENGL):
    // the GPU kind, and AUTO where the machine has a GPU.
    static bool needsOpenGLWindow(Kind kind);
    // The OpenGL renderer string asked of a context made on a hidden window (no device check).
    static GpuCheck askOpenGL();
    // Whether an OpenGL renderer string names a software rasteriser.
    static bool isSoftwareRenderer(const std::string& glRenderer);

    // A presenter for the window; null when the window can be shown neither way.
    static std::unique_ptr<Presenter> create(SDL_Window* window, Kind kind = Kind::AUTO);
    // Which of the two a presenter made by create() is (AUTO for any other presenter).
    static Kind kindOf(const Presenter* presenter);
};

// A renderer that shows its frames in the window, through the presenter create() picks (or the
// kind asked for: tests, benchmarks). Null when the window cannot be drawn to.
std::unique_ptr<Renderer> createWindowRenderer(SDL_Window* window,
                                               WindowPresenter::Kind kind = WindowPresenter::Kind::AUTO);

}  // namespace stage
