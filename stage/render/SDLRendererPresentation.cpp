// The window renderer's frames: recording (the bounds of text commands), drawing again only
// where the frame changed and handing that to the presenter; and reading the frame back.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "stage/render/GlyphCache.h"
#include "stage/render/SDLRenderer.h"

namespace stage {

// ---------------------------------------------------------------------------------------------
// Window frames

SDLRenderer::IRect SDLRenderer::textBounds(const TextRun& run, const AffineTransform& world, const TextScale& ts,
                                           IRect clip) {
    // Places and culls the glyphs as drawText does.
    if (run.clipped) clip = clip.intersection(snap(toScreen(world, run.clip)));
    // The run's own box and the clip don't overlap, so no glyph can show and the recorded text
    // gets empty bounds.
    if (clip.empty()) return {};
    IRect out;
    for (size_t i = 0; i < run.count; ++i) {
        int fontId = 0;
        const GlyphBitmap* g = visibleGlyph(run, i, world, clip, ts.px, ts.hdpi, fontId);
        if (!g) continue;
        const PlacedGlyph& pg = run.glyphs[i];
        if (ts.fast) {
            // The pen is rounded to a whole pixel before the bitmap offsets are added, and top
            // counts downwards from the baseline. With a view 600 high, a pen at (100.4, 250.3),
            // left 2 and top -20, the bitmap starts at (102, 330).
            Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
            int gx = int(std::lround(pen.x)) + g->left;
            int gy = int(std::lround(float(height_) - pen.y)) + g->top;
            out = out.unite(IRect{gx, gy, gx + g->width, gy + g->height});
            continue;
        }
        // Bitmap pixels go back to local units, y up. With baseline 10, top -20, height 24 and
        // ppuY 2, the glyph spans y 8 to 20.
        float lx0 = pg.x + float(g->left) / ts.ppuX, lx1 = lx0 + float(g->width) / ts.ppuX;
        float ly1 = pg.baseline - float(g->top) / ts.ppuY, ly0 = ly1 - float(g->height) / ts.ppuY;
        // A turned or scaled glyph can touch pixels at its edges, so the box is rounded outwards;
        // bounds that are too small would leave stale pixels behind.
        out = out.unite(outerBounds(toScreen(world, Rect(lx0, ly0, lx1 - lx0, ly1 - ly0))));
    }
    return out.intersection(clip);
}

void SDLRenderer::drawChanges() {
    const IRect all{0, 0, width_, height_};
    std::vector<IRect> changed;
    // The damage is worked out from the two command lists alone, so a new clear colour has to
    // force a full redraw here.
    if (drawAll_ || !(clear_ == lastClear_)) {
        changed.push_back(all);
    } else {
        changed = DrawList::damage(before_, now_);
        // Commands can reach past the view, while these rectangles are cleared, redrawn and shown
        // as parts of the surface.
        for (IRect& r : changed) r = r.intersection(all);
        mergeRects(changed);
    }
    drawAll_ = false;
    lastClear_ = clear_;
    stats_ = FrameStats{now_.size(), changed.size(), 0};
    for (const IRect& r : changed) {
        redraw(r);
        stats_.pixels += uint64_t(r.area());
    }
    // The presenter reads surface_, so pending generic renderer calls must land there first.
    flushRenderer();
    clips_.clear();
    area_ = all;
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    // SDL's clip was just reset, so the remembered one must be forgotten too. Otherwise a first
    // command with that same clip next frame would skip applyClip() and draw unclipped.
    rendererClip_ = IRect{-1, -1, -1, -1};
    // Must run before the swap, as it walks now_.
    keepOnScreenCopies();
    presenter_->present(surface_, changed);
    std::swap(before_, now_);
    now_.clear();
}

void SDLRenderer::redraw(const IRect& area) {
    // From the clear colour up, every command that reaches into the area, clipped to it: the
    // same pixels as drawing the whole frame, there.
    area_ = area;
    // Clearing is put off until the first draw, which can make it unnecessary by covering the area
    // with opaque pixels.
    needsClear_ = true;
    for (const DrawCommand& c : now_.commands()) {
        if (!c.bounds.intersects(area)) continue;
        const IRect clip = c.clip.intersection(area);
        // The recorded clip replaces the whole stack, so currentClip() returns exactly this
        // rectangle.
        clips_.assign(1, clip);
        if (!(clip == rendererClip_)) {
            rendererClip_ = clip;
            applyClip();
        }
        switch (c.kind) {
            case DrawCommand::Kind::FILL: fillRect(c.world, c.rect, c.color); break;
            case DrawCommand::Kind::PICTURE: drawTexture(c.texture, c.src, c.world, c.rect, c.color); break;
            case DrawCommand::Kind::TEXT: {
                // At the glyph size chosen when it was recorded (a text's size can depend on
                // the frames before).
                const TextRun run = now_.textRun(c);
                TextScale ts;
                ts.px = c.rasterPx;
                ts.hdpi = c.rasterHdpi;
                // A 24-unit font rasterised at 48 px gives ppuY 2; at 144 hdpi, ppuX is then 4.
                ts.ppuY = float(c.rasterPx) / run.fontSize;
                ts.ppuX = ts.ppuY * float(c.rasterHdpi) / 72.f;
                ts.fast = c.rasterFast;
                // Points at a local, so it must be null again before ts goes out of scope.
                replayScale_ = &ts;
                drawText(run, c.world, c.color);
                replayScale_ = nullptr;
                break;
            }
        }
    }
    ensureCleared(nullptr);  // nothing drawn here: the clear colour
}

void SDLRenderer::keepOnScreenCopies() {
    // Pictures still on screen keep their copies whether or not they were drawn again.
    for (const DrawCommand& c : now_.commands()) {
        if (c.kind != DrawCommand::Kind::PICTURE) continue;
        // A turned or mirrored picture has no upright on-screen size, so no box is passed for it.
        if (!axisAligned(c.world)) {
            pictures_.keep(c.texture, c.src, nullptr);
            continue;
        }
        // The clip is left out on purpose: a partly hidden picture still counts with its full
        // on-screen size.
        const IRect box = snap(toScreen(c.world, c.rect));
        pictures_.keep(c.texture, c.src, &box);
    }
}

void SDLRenderer::windowExposed() {
    if (!presenter_ || !surface_ || frame_ == 0) return;
    // Must come before present(), which gets no changed rectangles here because nothing was drawn.
    presenter_->invalidate();
    presenter_->present(surface_, {});
}

std::vector<uint8_t> SDLRenderer::readShownPixels() const {
    return presenter_ ? presenter_->readShown() : std::vector<uint8_t>();
}

// ---------------------------------------------------------------------------------------------
// Reading the frame

std::vector<uint8_t> SDLRenderer::readPixels() const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    std::vector<uint8_t> out(size_t(width_) * height_ * 4);
    // Without a surface the caller still gets a buffer of the full size, all zeros.
    if (!surface_) return out;
    for (int y = 0; y < height_; ++y) {
        // Rows are found by pitch, in bytes, which may be larger than width * 4; the output rows
        // are packed without gaps.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                            size_t(y) * surface_->pitch);
        uint8_t* o = out.data() + size_t(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = row[x];
            // A pixel is one ARGB number: 0xFF336699 becomes the bytes 33, 66, 99, FF.
            o[x * 4 + 0] = uint8_t(p >> 16);
            o[x * 4 + 1] = uint8_t(p >> 8);
            o[x * 4 + 2] = uint8_t(p);
            o[x * 4 + 3] = uint8_t(p >> 24);
        }
    }
    return out;
}

Color4B SDLRenderer::pixelAt(int x, int y) const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    // Points outside the view read as transparent black.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color4B(0, 0, 0, 0);
    uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                                   size_t(y) * surface_->pitch)[x];
    return Color4B(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
}

bool SDLRenderer::saveScreenshot(const std::string& pngPath) const {
    const_cast<SDLRenderer*>(this)->flushRenderer();
    if (!surface_ || pngPath.empty()) return false;
    // IMG_SavePNG returns 0 on success.
    return IMG_SavePNG(surface_, pngPath.c_str()) == 0;
}

}  // namespace stage
