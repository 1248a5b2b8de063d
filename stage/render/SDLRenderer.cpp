/*
 * Draws rectangles, pictures and text into one ARGB surface, partly by writing its pixels directly
 * and partly through an SDL software renderer bound to the same surface. Without a presenter the
 * calls draw at once; with one they are recorded in now_ and endFrame passes on to drawChanges.
 * Because SDL queues its work, rendererDirty_ marks what must be flushed before pixels are written
 * directly, or the drawing order would break. Clearing is put off through needsClear_ until the
 * first drawing shows whether it is needed. beginFrame must come first, as it sets the frame
 * number, clip stack and area that the drawing calls rely on.
 */
#include "stage/render/SDLRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "stage/render/GlyphCache.h"
#include "stage/render/Texture2D.h"

namespace stage {

namespace {

constexpr int kMaxGlyphPixels = 2400;  // larger text is drawn from glyphs of this size, stretched

}  // namespace

std::unique_ptr<SDLRenderer> SDLRenderer::createHeadless(const Size& windowPixels) {
    // The limits are checked after rounding, so a width of 0.4 counts as 0 and is refused.
    int w = int(std::lround(windowPixels.width)), h = int(std::lround(windowPixels.height));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    if (!r->makeTarget(w, h)) return nullptr;
    return r;
}

std::unique_ptr<SDLRenderer> SDLRenderer::createForWindow(SDL_Window* window, WindowPresenter::Kind kind) {
    if (!window) return nullptr;
    std::unique_ptr<WindowPresenter> presenter = WindowPresenter::create(window, kind);
    if (!presenter) return nullptr;
    int w = 0, h = 0;
    presenter->outputSize(w, h);
    std::unique_ptr<SDLRenderer> r(new SDLRenderer());
    r->window_ = window;
    // Set before makeTarget, which invalidates the presenter so that its first present is whole.
    r->presenter_ = std::move(presenter);
    if (!r->makeTarget(std::max(1, w), std::max(1, h))) return nullptr;
    return r;
}

SDLRenderer::~SDLRenderer() {
    dropTarget();
    presenter_.reset();
}

// Replaces the surface and its renderer, at creation and when the output size changes. The old
// pixels are lost, so the previous list is emptied, drawAll_ is set and the presenter is
// invalidated; otherwise a comparison with the last frame would leave parts of the new surface
// undrawn. On failure both pointers are null.
bool SDLRenderer::makeTarget(int w, int h) {
    dropTarget();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    width_ = w;
    height_ = h;
    SDL_FillRect(surface_, nullptr, SDL_MapRGBA(surface_->format, clear_.r, clear_.g, clear_.b, 255));
    area_ = IRect{0, 0, w, h};
    drawAll_ = true;
    before_.clear();
    if (presenter_) presenter_->invalidate();
    return true;
}

// The order matters: cached uploads go before the renderer that owns them, and the renderer before
// the surface it draws into.
void SDLRenderer::dropTarget() {
    pictures_.clear();  // its uploads belong to renderer_
    text_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

PixelTarget SDLRenderer::target() const {
    return PixelTarget{static_cast<uint8_t*>(surface_->pixels), surface_->pitch, height_};
}

// ---------------------------------------------------------------------------------------------
// Frame

void SDLRenderer::render(Drawable* root) {
    beginFrame();
    if (root) root->visit(*this, AffineTransform::identity(), 1.f);
    endFrame();
}

void SDLRenderer::beginFrame() {
    if (presenter_) {
        int w = 0, h = 0;
        // Resizing comes before anything is recorded, because makeTarget frees the surface and the
        // cached copies, and the clips and area set below use the new size.
        if (presenter_->outputSize(w, h) && (w != width_ || h != height_)) makeTarget(w, h);
    }
    ++frame_;
    pictures_.setFrame(frame_);
    text_.setFrame(frame_);
    needsClear_ = true;
    clips_.clear();
    area_ = IRect{0, 0, width_, height_};
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
    // A window frame is recorded first and drawn where it changed at the end.
    recording_ = presenter_ != nullptr && surface_ != nullptr;
    now_.clear();
}

void SDLRenderer::endFrame() {
    if (recording_) {
        recording_ = false;
        drawChanges();
    } else {
        ensureCleared(nullptr);
        flushRenderer();
    }
    trimCaches();
}

// Clears the area on the first drawing of a pass; later calls return at once. A caller passes its
// box only when it will overwrite every pixel there. The box alone is not enough: with an area 800
// wide and a clip 400 wide, an opaque box of 800 still leaves half the area unpainted, so the
// clear goes ahead.
void SDLRenderer::ensureCleared(const IRect* opaqueCover) {
    if (!needsClear_) return;
    needsClear_ = false;
    // The first thing drawn hides all that this pass draws: no need to clear under it.
    if (opaqueCover && opaqueCover->contains(area_) && currentClip().contains(area_)) return;
    flushRenderer();
    SDL_Rect r{area_.x0, area_.y0, area_.x1 - area_.x0, area_.y1 - area_.y0};
    SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, clear_.r, clear_.g, clear_.b, 255));
}

// Must run before any direct write to surface_, since queued geometry would otherwise land on top
// of what is drawn after it. With nothing queued it costs next to nothing, so callers need not
// check.
void SDLRenderer::flushRenderer() {
    if (rendererDirty_ && renderer_) {
        SDL_RenderFlush(renderer_);
        // The software renderer leaves its last clip on the surface, where it would cut the
        // fills and clears that follow.
        SDL_SetClipRect(surface_, nullptr);
    }
    rendererDirty_ = false;
}

void SDLRenderer::trimCaches() {
    GlyphCache::instance().endFrame();
    text_.trim();
    pictures_.trim();
}

size_t SDLRenderer::cachedBytes() const { return pictures_.bytes() + text_.bytes(); }

// ---------------------------------------------------------------------------------------------
// Clips

void SDLRenderer::pushClip(const AffineTransform& world, const Rect& rect) {
    IRect r = snap(toScreen(world, rect));
    IRect cur = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    r.x0 = std::max(r.x0, cur.x0);
    r.y0 = std::max(r.y0, cur.y0);
    r.x1 = std::min(r.x1, cur.x1);
    r.y1 = std::min(r.y1, cur.y1);
    // Disjoint rectangles give crossed edges, such as x0 500 and x1 300. They are reduced to one
    // empty form, and any clip pushed on top of it comes out empty too.
    if (r.empty()) r = IRect{0, 0, 0, 0};
    clips_.push_back(r);
    // While recording, the renderer's clip is left alone: each command carries its own clip
    // instead.
    if (!recording_) applyClip();
}

void SDLRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    if (!recording_) applyClip();
}

void SDLRenderer::applyClip() {
    if (!renderer_) return;
    // A clip change counts as queued work too, so the next flush also resets the clip that SDL
    // leaves on the surface.
    rendererDirty_ = true;
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const IRect& c = clips_.back();
    // An empty SDL clip rectangle means "no clipping": use a 1-pixel strip outside instead.
    SDL_Rect r = c.empty() ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    SDL_RenderSetClipRect(renderer_, &r);
}

// ---------------------------------------------------------------------------------------------
// Pictures

void SDLRenderer::drawQuadTexture(SDL_Texture* tex, int texW, int texH, const Rect& src, const ScreenQuad& q,
                                  const Color4B& tint) {
    // Texture coordinates are fractions of the uploaded size, so src must be in pixels of the
    // upload: 100 to 300 of a texture 400 wide becomes 0.25 to 0.75.
    float u0 = src.getMinX() / float(texW), u1 = src.getMaxX() / float(texW);
    float v0 = src.getMinY() / float(texH), v1 = src.getMaxY() / float(texH);
    // Local bottom-left, bottom-right, top-right, top-left; the source rectangle's origin is its
    // top left, so the local bottom edge takes the source's bottom row (v1).
    SDL_Vertex v[4];
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{q.x[i], q.y[i]};
        v[i].color = SDL_Color{tint.r, tint.g, tint.b, tint.a};  // geometry ignores the texture's colour mod
        v[i].tex_coord = SDL_FPoint{us[i], vs[i]};
    }
    // Two triangles that share the diagonal from bottom left to top right.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    rendererDirty_ = true;
}

void SDLRenderer::drawTexture(const Texture2D* texture, const Rect& src, const AffineTransform& world, const Rect& dst,
                              const Color4B& tint) {
    if (!texture || texture->isEmpty() || tint.a == 0 || !surface_) return;
    if (dst.size.width <= 0.f || dst.size.height <= 0.f) return;
    if (recording_) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::PICTURE;
        c.world = world;
        c.rect = dst;
        c.src = src;
        c.color = tint;
        c.texture = texture;
        c.textureId = texture->getName();
        c.clip = currentClip();
        // Bounds are rounded outwards, unlike the snapped box used for drawing, so that a change
        // covers every pixel the picture may touch. With nothing inside the clip, no command is
        // recorded.
        c.bounds = outerBounds(toScreen(world, dst)).intersection(c.clip);
        if (!c.bounds.empty()) now_.add(c);
        return;
    }
    ScreenQuad q = toScreen(world, dst);
    // box is the whole picture on screen and decides the size of the copy; vis is the part inside
    // the clip and limits what is written. Keeping them apart lets a partly clipped picture use
    // the same copy, with its pixels in the same places, as an unclipped one.
    IRect box = snap(q);
    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    IRect vis{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
              std::min(box.y1, clip.y1)};
    if (vis.empty()) return;  // nothing of it is on screen

    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (axisAligned(world) && w <= PictureCache::kMaxTextureSide && h <= PictureCache::kMaxTextureSide) {
        // Fast path: a copy at the on-screen size, then row copies, or runs of opaque pixels
        // copied and of translucent ones blended.
        if (const PictureCache::Scaled* sc = pictures_.scaled(texture, src, w, h)) {
            // Opaque here means that pixels can be copied without blending, so the texture must
            // have no transparency and the tint must change neither colour nor alpha. An opaque
            // texture at alpha 200 still blends and needs the clear beneath it.
            const bool opaque = texture->isOpaque() && plain && tint.a == 255;
            // Done only once the copy exists. If scaled() returns null, needsClear_ is still set
            // and the generic path clears the whole area, as its quad may not cover it.
            ensureCleared(opaque ? &box : nullptr);
            flushRenderer();
            const RunPicture picture{static_cast<const uint8_t*>(sc->surface->pixels), sc->surface->pitch, &sc->runs,
                                     &sc->rowStart};
            drawPictureRows(target(), picture, box, vis, opaque, tint);
            return;
        }
    }
    // Generic path: rotated, mirrored or huge pictures through the software renderer.
    ensureCleared(nullptr);
    const PictureCache::Uploaded* u = pictures_.uploaded(renderer_, texture);
    if (!u) return;
    SDL_Texture* t = u->texture;
    // src is given in pixels of the original texture, but a large one is uploaded reduced. At
    // scale 0.5, a part starting at x 1000 and 600 wide is read from 500 and 300 wide.
    Rect s(src.origin.x * u->scale, src.origin.y * u->scale, src.size.width * u->scale, src.size.height * u->scale);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    // Set at every draw because the upload is shared by all draws of the texture, and the one
    // before may have used another opacity.
    SDL_SetTextureBlendMode(t, (texture->isOpaque() && tint.a == 255) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    drawQuadTexture(t, tw, th, s, q, tint);
}

// ---------------------------------------------------------------------------------------------
// Rectangles

void SDLRenderer::fillRect(const AffineTransform& world, const Rect& rect, const Color4B& color) {
    if (color.a == 0 || !surface_ || rect.size.width <= 0.f || rect.size.height <= 0.f) return;
    if (recording_) {
        DrawCommand c;
        c.kind = DrawCommand::Kind::FILL;
        c.world = world;
        c.rect = rect;
        c.color = color;
        c.clip = currentClip();
        c.bounds = outerBounds(toScreen(world, rect)).intersection(c.clip);
        if (!c.bounds.empty()) now_.add(c);
        return;
    }
    ScreenQuad q = toScreen(world, rect);
    IRect box = snap(q);
    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    IRect vis{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
              std::min(box.y1, clip.y1)};
    if (vis.empty()) return;
    if (axisAligned(world)) {
        // A fully opaque fill can stand in for the clear when it covers the area; a translucent
        // one needs the clear colour beneath it to blend with.
        ensureCleared(color.a == 255 ? &box : nullptr);
        flushRenderer();
        if (color.a == 255) {
            SDL_Rect r{vis.x0, vis.y0, vis.x1 - vis.x0, vis.y1 - vis.y0};
            SDL_FillRect(surface_, &r, SDL_MapRGBA(surface_->format, color.r, color.g, color.b, 255));
            return;
        }
        blendRect(target(), vis, color);
        return;
    }
    ensureCleared(nullptr);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{q.x[i], q.y[i]};
        v[i].color = SDL_Color{color.r, color.g, color.b, color.a};
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    // Geometry without a texture takes its blending from the renderer's draw blend mode, not from
    // a texture.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
    rendererDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Text

bool SDLRenderer::textScale(const TextRun& run, const AffineTransform& world, TextScale& out) {
    if (replayScale_) {  // drawn again in a window: as decided when the frame was recorded
        out = *replayScale_;
        return true;
    }
    // The length of each transformed axis, so rotation does not change the size: a quarter turn at
    // scale 2 has a = 0 and b = 2, and still gives 2.
    const float scaleX = std::hypot(world.a, world.b);  // screen pixels per local unit along x
    const float scaleY = std::hypot(world.c, world.d);
    if (scaleX <= 0.f || scaleY <= 0.f) return false;
    // Glyphs are rasterised at the on-screen pixel size; a horizontal stretch goes into the
    // font's horizontal resolution so that it, too, is rasterised rather than magnified.
    const int wantPx = std::max(1, int(std::lround(run.fontSize * scaleY)));
    const int wantHdpi = std::clamp(int(std::lround(72.f * scaleX / scaleY)), 8, 1024);
    // While its size changes, a text keeps the glyphs it was drawn with and scales them.
    const TextCache::TextSize size = text_.rasterSize(run, wantPx, wantHdpi);
    int px = size.px, hdpi = size.hdpi;
    if (px > kMaxGlyphPixels) px = kMaxGlyphPixels;
    // Glyph width grows with px times hdpi / 72, so it is limited as well: 2400 pixels at 144 dpi
    // would be 4800 across, and hdpi drops to 72. The stretch lost here comes back when the bitmap
    // is mapped to the screen.
    if (px * hdpi / 72 > kMaxGlyphPixels) hdpi = std::max(8, kMaxGlyphPixels * 72 / px);  // very wide: narrower
    out.px = px;
    out.hdpi = hdpi;
    // Taken from the size in use, not the wanted one, so the text keeps its extent. With font size
    // 20 at world scale 2.5 and glyphs kept at 40 pixels, ppuY is 2 and each bitmap pixel covers
    // 1.25 screen pixels.
    out.ppuY = float(px) / run.fontSize;  // glyph pixels per local unit
    out.ppuX = out.ppuY * float(hdpi) / 72.f;
    // Bitmaps can be placed pixel for pixel only if they have exactly the wanted size and the text
    // is not turned.
    out.fast = axisAligned(world) && px == wantPx && hdpi == wantHdpi;
    return true;
}

void SDLRenderer::drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) {
    if (!surface_ || run.count == 0 || run.fontId < 0 || run.fontSize <= 0.f || color.a == 0) return;
    if (recording_) {
        DrawCommand c;
        c.world = world;
        c.color = color;
        c.clip = currentClip();
        TextScale ts;
        if (!textScale(run, world, ts)) return;
        // The choice is stored with the command because rasterSize depends on how the text was
        // drawn before; asking again during replay could give another answer, and bounds that no
        // longer fit.
        c.rasterPx = ts.px;
        c.rasterHdpi = ts.hdpi;
        c.rasterFast = ts.fast;
        c.bounds = textBounds(run, world, ts, c.clip);
        if (!c.bounds.empty()) now_.addText(c, run);
        return;
    }
    TextScale ts;
    if (!textScale(run, world, ts)) return;
    const int px = ts.px, hdpi = ts.hdpi;
    const float ppuX = ts.ppuX, ppuY = ts.ppuY;
    const bool fast = ts.fast;

    IRect clip = clips_.empty() ? IRect{0, 0, width_, height_} : clips_.back();
    if (run.clipped) {
        // The run's own box: exact on the screen when axis-aligned; otherwise its bounds here, and
        // each glyph is cut in local space below.
        const IRect box = snap(toScreen(world, run.clip));
        clip = IRect{std::max(clip.x0, box.x0), std::max(clip.y0, box.y0), std::min(clip.x1, box.x1),
                     std::min(clip.y1, box.y1)};
    }
    if (clip.empty()) return;
    // Glyphs leave gaps between and around them, so text can never replace the clear. The flush
    // follows because the glyphs are blended straight into the surface.
    ensureCleared(nullptr);
    flushRenderer();
    // Local space to view pixels (y down).
    AffineTransform flip;
    flip.d = -1.f;
    flip.ty = float(height_);
    // Applies world first and then the flip: with a height of 600, scene y 590 lands on view row
    // 10.
    const AffineTransform localToView = flip.concat(world);
    for (size_t i = 0; i < run.count; ++i) {
        int fontId = 0;
        const GlyphBitmap* g = visibleGlyph(run, i, world, clip, px, hdpi, fontId);
        if (!g) continue;
        const PlacedGlyph& pg = run.glyphs[i];
        const uint64_t key = g->isColor() ? GlyphCache::key(fontId, px, hdpi, pg.codepoint) : 0;
        if (fast) {
            // The pen is rounded to a whole pixel before the bitmap's integer offsets are added,
            // which keeps glyphs sharp and on one baseline. With height 600, a pen at (100.4,
            // 50.2), left 2 and top -18, the bitmap starts at x 102 and y 550 - 18 = 532.
            Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
            int gx = int(std::lround(pen.x)) + g->left;
            int gy = int(std::lround(float(height_) - pen.y)) + g->top;
            // Colour glyphs keep their colours: only the opacity applies.
            if (g->isColor())
                blendColorGlyph(target(), text_, key, *g, gx, gy, color.a, clip);
            else
                blendGlyph(target(), *g, gx, gy, color, clip);
            continue;
        }
        // The bitmap's top left corner sits at (lx0, ly1) in local space, one bitmap pixel being
        // 1 / ppuX by 1 / ppuY local units (y up).
        const float lx0 = pg.x + float(g->left) / ppuX;
        // top counts downwards and local y upwards, hence the minus: baseline 10, top -18 and ppuY
        // 2 put the upper edge at 19.
        const float ly1 = pg.baseline - float(g->top) / ppuY;
        AffineTransform bitmapToLocal;
        bitmapToLocal.a = 1.f / ppuX;
        bitmapToLocal.d = -1.f / ppuY;
        bitmapToLocal.tx = lx0;
        bitmapToLocal.ty = ly1;
        Rect part(0, 0, float(g->width), float(g->height));
        if (run.clipped) {
            // The run's box in bitmap pixels.
            const float cu0 = (run.clip.getMinX() - lx0) * ppuX, cu1 = (run.clip.getMaxX() - lx0) * ppuX;
            // The vertical edges swap, as bitmap rows run down from ly1: the top of the box,
            // getMaxY, gives the smaller v.
            const float cv0 = (ly1 - run.clip.getMaxY()) * ppuY, cv1 = (ly1 - run.clip.getMinY()) * ppuY;
            const float pu0 = std::max(0.f, cu0), pu1 = std::min(float(g->width), cu1);
            const float pv0 = std::max(0.f, cv0), pv1 = std::min(float(g->height), cv1);
            // The box misses this bitmap altogether, which the wider cell test in visibleGlyph may
            // have let through.
            if (pu1 <= pu0 || pv1 <= pv0) continue;
            part = Rect(pu0, pv0, pu1 - pu0, pv1 - pv0);
        }
        // Goes from bitmap pixels to local space and on to view pixels, so rotation, mirroring and
        // a kept glyph size are handled by one mapping.
        const AffineTransform toView = localToView.concat(bitmapToLocal);
        if (g->isColor())
            blendColorGlyphMapped(target(), text_, key, *g, toView, part, color.a, clip);
        else
            blendGlyphMapped(target(), *g, toView, part, color, clip, glyphScratch_);
    }
}

// Finds the bitmap of one glyph, or null when it cannot show. The position is tested first, so
// that glyphs outside the clip are not looked up in the glyph cache, which keeps long scrolled
// text cheap. fontId is set only once those tests pass.
const GlyphBitmap* SDLRenderer::visibleGlyph(const TextRun& run, size_t i, const AffineTransform& world,
                                             const IRect& clip, int px, int hdpi, int& fontId) const {
    const PlacedGlyph& pg = run.glyphs[i];
    // Ink can reach beyond a glyph's advance, ascent and descent, as slanted letters do, so the
    // cell grows by half the font size on every side before it is tested.
    const float slack = run.fontSize * 0.5f;
    const Rect cell(pg.x - slack, pg.baseline - run.descent - slack, pg.advance + 2 * slack,
                    run.ascent + run.descent + 2 * slack);
    if (run.clipped && !cell.intersectsRect(run.clip)) return nullptr;
    const IRect box = snap(toScreen(world, cell));
    // Right and bottom edges are exclusive, so a box that merely touches the clip counts as
    // outside.
    if (box.x1 <= clip.x0 || box.x0 >= clip.x1 || box.y1 <= clip.y0 || box.y0 >= clip.y1) return nullptr;
    fontId = pg.fontId >= 0 ? pg.fontId : run.fontId;
    const GlyphBitmap* g = GlyphCache::instance().glyph(fontId, px, hdpi, pg.codepoint);
    return g && g->width > 0 ? g : nullptr;
}

}  // namespace stage
