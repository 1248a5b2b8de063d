/*
 * Owns an OpenGL ES 2 context on an SDL window and draws through a Gles2ListPresenter in it. A new
 * frame makes the context current, passes on the drawable size, plays the list and swaps; a replay
 * redraws the last frame and swaps. A failing step returns before the swap, so an unfinished frame
 * isn't presented.
 */
#include "stage/render/gles2/Gles2WindowPresenter.h"

#include <SDL.h>

namespace stage {

std::unique_ptr<Gles2WindowPresenter> Gles2WindowPresenter::create(SDL_Window* window, const std::string& why,
                                                                   std::string& error) {
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        error = "the window is not made for OpenGL";
        return nullptr;
    }
    // SDL_GL_CreateContext reads the profile and version, so they have to be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    auto gl = std::make_unique<Gles2ListPresenter>(w, h);
    // SDL leaves a newly created context current, so attach() can make its objects straight away.
    // A window without a size skips attach().
    if (w <= 0 || h <= 0 || !gl->attach()) {
        error = w <= 0 || h <= 0 ? std::string("the window has no size") : gl->error();
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    // Frames are paced by the host, not by the swap.
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<Gles2WindowPresenter>(new Gles2WindowPresenter(
        window, context, std::move(gl), "OpenGL ES 2 context, draw lists played on the GPU (" + why + ")"));
}

Gles2WindowPresenter::Gles2WindowPresenter(SDL_Window* window, void* context, std::unique_ptr<Gles2ListPresenter> gl,
                                           const std::string& description)
    : Presenter(description), window_(window), context_(context), gl_(std::move(gl)) {}

Gles2WindowPresenter::~Gles2WindowPresenter() {
    // GL objects can be deleted only while their context is current, so release() comes before the
    // context's own deletion.
    if (makeCurrent()) gl_->release();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool Gles2WindowPresenter::makeCurrent() const {
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

bool Gles2WindowPresenter::outputSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w > 0 && h > 0;
}

bool Gles2WindowPresenter::showList(DrawList& list, const Color4B& clear) {
    if (!makeCurrent()) return false;
    int w = 0, h = 0;
    if (!outputSize(w, h)) return false;
    // The size is queried for every frame, so drawing follows a resized window.
    gl_->setFrameSize(w, h);
    if (!gl_->presentList(list, clear)) return false;
    SDL_GL_SwapWindow(window_);
    return true;
}

bool Gles2WindowPresenter::replayLast() {
    if (!makeCurrent() || !gl_->redraw()) return false;
    SDL_GL_SwapWindow(window_);
    return true;
}

std::vector<uint8_t> Gles2WindowPresenter::readShown() {
    // Unlike replayLast, no swap follows the redraw: it would leave the back buffer undefined
    // before the read.
    if (!makeCurrent() || !gl_->redraw()) return {};
    return gl_->readShown();
}

}  // namespace stage
