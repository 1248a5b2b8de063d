#include "stage/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "stage/base/EngineSlot.h"

#include "stage/base/MainThread.h"
#include "stage/render/FrameRenderer.h"
#include "stage/render/Presenter.h"

namespace stage {

// The live renderers of an engine (an engine local). A renderer may outlive its engine (a host
// drops it after the engine stopped): the list lets go of it when the engine goes.
struct RendererList {
    std::vector<Renderer*> live;
    ~RendererList() {
        for (Renderer* r : live) r->list_ = nullptr;
    }
};

Renderer::Renderer() {
    STAGE_ASSERT_MAIN_THREAD();
    if (!EngineSlot<EngineLocals>::get()) return;  // no engine: no texture will tell it anything
    list_ = &engineLocal<RendererList>("the renderer list");
    list_->live.push_back(this);
}

Renderer::~Renderer() {
    if (list_) list_->live.erase(std::remove(list_->live.begin(), list_->live.end(), this), list_->live.end());
}

void Renderer::notifyTextureReleased(unsigned textureId) {
    if (!EngineSlot<EngineLocals>::get()) return;
    STAGE_ASSERT_MAIN_THREAD();
    for (Renderer* r : engineLocal<RendererList>("the renderer list").live) r->textureReleased(textureId);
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
