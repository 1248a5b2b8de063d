/*
 * Turns drawing calls into commands in the DrawList given to begin(), until end() lets go of it.
 * Each command carries the clip on top of the stack and bounds cut to that clip, and calls found
 * to show nothing are dropped before they reach the list. Clips must be pushed and popped in pairs
 * around what they enclose.
 */
#include "stage/render/FrameRecorder.h"

#include <algorithm>

#include "stage/render/GlyphPlacement.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/Texture2D.h"

namespace stage {

void FrameRecorder::begin(DrawList& into, int width, int height) {
    // Only the address is kept, so the list must stay alive until end().
    list_ = &into;
    list_->clear();
    width_ = width;
    height_ = height;
    clips_.clear();
}

void FrameRecorder::end() {
    list_ = nullptr;
    clips_.clear();
}

void FrameRecorder::pushClip(const AffineTransform& world, const Rect& rect) {
    PixelRect r = snap(toScreen(world, rect, height_)).intersection(currentClip());
    // An empty clip is still pushed, so that the matching popClip() removes this entry and not an
    // outer one.
    if (r.empty()) r = PixelRect{0, 0, 0, 0};
    clips_.push_back(r);
}

bool FrameRecorder::isClippedAway(const AffineTransform& world, const Rect& rect) const {
    // The clip such a rectangle would push: what is drawn under an empty one is dropped.
    return list_ != nullptr && snap(toScreen(world, rect, height_)).intersection(currentClip()).empty();
}

void FrameRecorder::popClip() {
    // A pop without a push is ignored: the clip stays the whole view.
    if (!clips_.empty()) clips_.pop_back();
}

void FrameRecorder::fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) {
    if (!list_ || color.a == 0 || rect.size.width <= 0.f || rect.size.height <= 0.f) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::FILL;
    c.world = world;
    c.rect = rect;
    c.color = color;
    c.clip = currentClip();
    c.bounds = outerBounds(toScreen(world, rect, height_)).intersection(c.clip);
    if (!c.bounds.empty()) list_->add(c);
}

void FrameRecorder::drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world,
                                const Rect& dst, const Color4B& tint) {
    if (!list_ || !texture || texture->isEmpty() || tint.a == 0) return;
    if (dst.size.width <= 0.f || dst.size.height <= 0.f) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::PICTURE;
    c.world = world;
    c.rect = dst;
    c.src = src;
    c.color = tint;
    c.texture = texture;
    c.textureId = texture->getName();
    c.clip = currentClip();
    c.bounds = outerBounds(toScreen(world, dst, height_)).intersection(c.clip);
    if (!c.bounds.empty()) list_->add(c);
}

void FrameRecorder::drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) {
    if (!list_ || run.count == 0 || run.fontId < 0 || run.fontSize <= 0.f || color.a == 0) return;
    TextScale ts;
    if (!decideTextScale(text_, run, world, ts)) return;
    DrawCommand c;
    c.world = world;
    c.color = color;
    c.clip = currentClip();
    // The scale travels with the command because FrameDamage looks up glyphs by these same values
    // when it compares two frames.
    c.rasterPx = ts.px;
    c.rasterHdpi = ts.hdpi;
    c.rasterFast = ts.fast;
    c.bounds = textBounds(run, world, ts, c.clip, height_);
    if (!c.bounds.empty()) list_->addText(c, run);
}

}  // namespace stage
