#pragma once
// A desktop window drawn by its GPU: an OpenGL ES 2 context on the SDL window, in which each
// frame's draw list is played (Gles2ListPresenter, Gles2Player) and the window's buffers swapped.
// For a desktop whose OpenGL is hardware; where it is a software rasteriser, drawing only what
// changed in memory costs less (sdl/SurfacePresenter), and WindowPresenter chooses so.
//
// The window must have been made for OpenGL (SDL_WINDOW_OPENGL). The context is made current
// before each use, so that a presenter made for the same window after a resize takes over cleanly
// from the one it replaces. Main thread only, as all drawing.
#include <memory>
#include <string>
#include <vector>

#include "stage/render/Presenter.h"
#include "stage/render/gles2/Gles2ListPresenter.h"

struct SDL_Window;

namespace stage {

class Gles2WindowPresenter : public Presenter {
public:
    // Null (with `error`) when the window takes no OpenGL ES 2 context or the context refuses the
    // player's objects. `why` goes into the description (why this way was chosen).
    static std::unique_ptr<Gles2WindowPresenter> create(SDL_Window* window, const std::string& why, std::string& error);
    ~Gles2WindowPresenter() override;

    bool playsLists() const override { return true; }
    bool replayLast() override;
    // The window's drawable size in pixels.
    bool outputSize(int& w, int& h) const override;
    // The last frame drawn again and read back (a swapped back buffer is undefined).
    std::vector<uint8_t> readShown() override;
    void textureReleased(unsigned textureId) override { gl_->textureReleased(textureId); }

    const Gles2Player& player() const { return gl_->player(); }

protected:
    bool show(const FramePixels&, const std::vector<PixelRect>&) override { return false; }  // lists only
    bool showList(DrawList& list, const Color4B& clear) override;

private:
    Gles2WindowPresenter(SDL_Window* window, void* context, std::unique_ptr<Gles2ListPresenter> gl,
                         const std::string& description);
    bool makeCurrent() const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::unique_ptr<Gles2ListPresenter> gl_;
};

}  // namespace stage
