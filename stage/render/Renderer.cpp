#include "stage/render/Renderer.h"

#include "stage/render/SDLRenderer.h"

namespace stage {

std::unique_ptr<Renderer> Renderer::createHeadless(const Size& windowPixels) {
    return SDLRenderer::createHeadless(windowPixels);
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, WindowPresenter::Kind kind) {
    return SDLRenderer::createForWindow(window, kind);
}

}  // namespace stage
