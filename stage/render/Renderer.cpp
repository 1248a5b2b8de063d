/*
 * Keeps the live renderers in an intrusive doubly linked list, so that a texture's release reaches
 * every one of them, and forwards both factories to FrameRenderer. Construction links at the head,
 * destruction unlinks.
 */
#include "stage/render/Renderer.h"

#include <algorithm>

#include "stage/base/MainThread.h"
#include "stage/render/FrameRenderer.h"
#include "stage/render/Presenter.h"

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
    // Without a predecessor this is the head, so g_live itself has to move on.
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
    return FrameRenderer::create(windowPixels, nullptr);
}

std::unique_ptr<Renderer> Renderer::createForPresenter(std::unique_ptr<Presenter> presenter) {
    if (!presenter) return nullptr;
    int w = 0, h = 0;
    presenter->outputSize(w, h);
    // A side of 0, as a minimised window may report, becomes 1, since an empty size gives no
    // renderer.
    return FrameRenderer::create(Size(float(std::max(1, w)), float(std::max(1, h))), std::move(presenter));
}

}  // namespace stage
