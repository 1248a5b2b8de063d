#include "stage/render/Renderer.h"

#include "stage/base/MainThread.h"
#include "stage/render/SDLRenderer.h"

namespace stage {

namespace {
Renderer* g_live = nullptr;  // a plain pointer: nothing to destroy at exit
}  // namespace

Renderer::Renderer() {
    STAGE_ASSERT_MAIN_THREAD();
    nextLive_ = g_live;
    if (g_live) g_live->prevLive_ = this;
    g_live = this;
}

Renderer::~Renderer() {
    if (prevLive_)
        prevLive_->nextLive_ = nextLive_;
    else
        g_live = nextLive_;
    if (nextLive_) nextLive_->prevLive_ = prevLive_;
}

void Renderer::notifyTextureReleased(unsigned textureId) {
    if (!g_live) return;
    STAGE_ASSERT_MAIN_THREAD();
    for (Renderer* r = g_live; r; r = r->nextLive_) r->textureReleased(textureId);
}

std::unique_ptr<Renderer> Renderer::createHeadless(const Size& windowPixels) {
    return SDLRenderer::createHeadless(windowPixels);
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, WindowPresenter::Kind kind) {
    return SDLRenderer::createForWindow(window, kind);
}

}  // namespace stage
