/*
 * Keeps the last draw list and plays it through the GPU player, so the same picture can be shown
 * again without the renderer. showList() swaps the new list in and plays it; redraw() plays the
 * kept one, leaving out pictures whose textures were released since. Losing the context clears the
 * player's GL state but not the list, so after attach() a redraw() can build the picture again.
 */
#include "stage/render/gles2/Gles2ListPresenter.h"

#include <utility>

#include "stage/render/gles2/Gles2FrameTexture.h"

namespace stage {

Gles2ListPresenter::Gles2ListPresenter(int width, int height)
    : Gles2SurfacePresenter("OpenGL ES 2 surface (draw lists played on the GPU)"),
      width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      viewWidth_(width_),
      viewHeight_(height_) {}

bool Gles2ListPresenter::attach() {
    // Old object names mean nothing in a new context; forgetting them first keeps create(), which
    // begins with destroy(), from deleting objects there.
    player_.contextLost();
    const bool ok = player_.create();
    invalidate();
    return ok;
}

void Gles2ListPresenter::detach() {
    player_.contextLost();
    invalidate();
}

void Gles2ListPresenter::release() {
    player_.destroy();
    invalidate();
}

void Gles2ListPresenter::setViewport(int width, int height) {
    if (width <= 0 || height <= 0) return;
    viewWidth_ = width;
    viewHeight_ = height;
}

void Gles2ListPresenter::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = viewWidth_ = width;
    height_ = viewHeight_ = height;
    haveFrame_ = false;  // the last list was recorded at the old size
    invalidate();
}

bool Gles2ListPresenter::outputSize(int& w, int& h) const {
    w = width_;
    h = height_;
    return width_ > 0 && height_ > 0;
}

bool Gles2ListPresenter::show(const FramePixels&, const std::vector<PixelRect>&) {
    return false;  // frames come as lists
}

bool Gles2ListPresenter::play() {
    if (released_.empty()) return player_.play(last_, lastClear_, width_, height_, viewWidth_, viewHeight_);
    // A picture whose texture went is no longer drawn.
    DrawList kept;
    for (const DrawCommand& c : last_.commands()) {
        // Matched by id alone, without following the command's texture pointer.
        if (c.kind == DrawCommand::Kind::PICTURE && released_.count(c.textureId)) continue;
        // A text command refers to a run held by its list, so it has to be added together with
        // that run.
        if (c.kind == DrawCommand::Kind::TEXT)
            kept.addText(c, last_.textRun(c));
        else
            kept.add(c);
    }
    last_ = std::move(kept);
    released_.clear();
    return player_.play(last_, lastClear_, width_, height_, viewWidth_, viewHeight_);
}

bool Gles2ListPresenter::showList(DrawList& list, const Color4B& clear) {
    // The refusal comes before the swap, so the caller still has its own list.
    if (!player_.ready()) return false;
    // Kept by swapping: the renderer records the next frame into the list this one replaces.
    std::swap(last_, list);
    lastClear_ = clear;
    released_.clear();
    haveFrame_ = true;
    return play();
}

bool Gles2ListPresenter::redraw() {
    if (!player_.ready() || !haveFrame_) return false;
    return play();
}

void Gles2ListPresenter::textureReleased(unsigned textureId) {
    player_.textureReleased(textureId);
    if (haveFrame_) released_.insert(textureId);
}

std::vector<uint8_t> Gles2ListPresenter::readShown() {
    if (!player_.ready()) return {};
    return Gles2FrameTexture::readBack(viewWidth_, viewHeight_);
}

}  // namespace stage
