#pragma once
// Shows a frame drawn in memory in a desktop window, one changed rectangle at a time.
//
// Two ways, chosen from what the machine has:
// - a GPU: an accelerated SDL renderer; the frame lives in a streaming texture of the window's
//   size, into which only the changed rectangles are uploaded, and the texture is drawn and
//   presented;
// - no GPU (none at all, or only a software OpenGL such as Mesa's llvmpipe, which would spend the
//   CPU that drawing in memory saves): the window surface; the changed rectangles are copied into
//   it and only they are sent to the display (SDL_UpdateWindowSurfaceRects, MIT-SHM on X11).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace stage {

class WindowPresenter {
public:
    enum class Kind {
        AUTO,     // from what the machine has
        SURFACE,  // the window surface
        TEXTURE,  // a texture of an SDL renderer (accelerated where it can be)
    };
    struct GpuCheck {
        bool gpu = false;
        std::string glRenderer;  // the OpenGL renderer string, when a context could be made
        std::string reason;      // why this answer, in a few words
    };

    // Whether the machine has a GPU to draw with: a hardware OpenGL renderer. On Linux, without a
    // DRM device (/dev/dri) or an NVIDIA one there is none and no OpenGL is loaded to ask.
    static GpuCheck checkGpu();
    // The OpenGL renderer string asked of a context made on a hidden window (no device check).
    static GpuCheck askOpenGL();
    // Whether an OpenGL renderer string names a software rasteriser.
    static bool isSoftwareRenderer(const std::string& glRenderer);

    // Null when the window can be shown neither way.
    static std::unique_ptr<WindowPresenter> create(SDL_Window* window, Kind kind = Kind::AUTO);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    Kind kind() const { return kind_; }
    // Which way and why, e.g. "window surface (no GPU: llvmpipe (LLVM 15.0.6, 256 bits))".
    const std::string& description() const { return description_; }

    // The size to draw frames at, in pixels.
    bool outputSize(int& w, int& h) const;
    // Shows the rectangles of the frame (ARGB8888, the output size); after create() or
    // invalidate() the whole frame. With nothing to show, shows nothing. False when it failed.
    bool present(SDL_Surface* frame, const std::vector<PixelRect>& rects);
    // The window lost what it showed (exposed, resized): the next present shows everything.
    void invalidate() { full_ = true; }

    // What the window shows, RGBA rows top to bottom (empty when it cannot be read back).
    std::vector<uint8_t> readShown();

    // Totals since creation: presents and pixels sent to the window.
    uint64_t presents() const { return presents_; }
    uint64_t pixelsPresented() const { return pixels_; }

private:
    WindowPresenter() = default;
    bool presentSurface(SDL_Surface* frame, const std::vector<PixelRect>& rects);
    bool presentTexture(SDL_Surface* frame, const std::vector<PixelRect>& rects);

    SDL_Window* window_ = nullptr;
    Kind kind_ = Kind::SURFACE;
    std::string description_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texW_ = 0, texH_ = 0;
    SDL_Surface* lastSurface_ = nullptr;  // the window surface last written to
    bool full_ = true;
    uint64_t presents_ = 0;
    uint64_t pixels_ = 0;
};

}  // namespace stage
