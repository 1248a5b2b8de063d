#include "stage/render/CpuPlayer.h"

#include <SDL.h>

#include <algorithm>

#include "stage/render/GlyphCache.h"
#include "stage/render/GlyphPlacement.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/TextCache.h"
#include "stage/render/Texture2D.h"

namespace stage {

namespace {

uint32_t opaqueArgb(const Color4B& c) { return 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

}  // namespace

CpuPlayer::~CpuPlayer() { dropTarget(); }

void CpuPlayer::dropTarget() {
    pictures_.clear();  // its uploads belong to generic_
    if (generic_) SDL_DestroyRenderer(generic_);
    generic_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    pixels_ = nullptr;
}

bool CpuPlayer::setTarget(uint32_t* pixels, int width, int height, int pitch) {
    dropTarget();
    if (!pixels || width <= 0 || height <= 0) return false;
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return false;
    generic_ = SDL_CreateSoftwareRenderer(surface_);
    if (!generic_) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    genericClip_ = PixelRect{-1, -1, -1, -1};
    genericDirty_ = false;
    return true;
}

void CpuPlayer::setFrame(uint64_t frame) { pictures_.setFrame(frame); }

void CpuPlayer::play(const DrawList& list, const std::vector<PixelRect>& areas, const Color4B& clear) {
    if (!pixels_) return;
    cellStart_.assign(list.size(), -1);
    cells_.clear();
    glyphs_.clear();
    glyphFonts_.clear();
    looked_.clear();
    boxes_.resize(list.size());
    boxKnown_.assign(list.size(), 0);
    pictureCopies_.assign(list.size(), nullptr);
    pictureAsked_.assign(list.size(), 0);
    const PixelRect all{0, 0, width_, height_};
    areas_.clear();
    for (const PixelRect& a : areas) {
        const PixelRect area = a.intersection(all);
        if (!area.empty()) areas_.push_back(area);
    }
    // Areas come a band of rows at a time (FrameDamage: the runs of a tile row, some reaching
    // further down): the commands that reach into a band's rows are found once for all its areas.
    for (size_t i = 0; i < areas_.size(); ++i) {
        const PixelRect& area = areas_[i];
        if (i == 0 || area.y0 != areas_[i - 1].y0) {
            int bandY1 = area.y1;
            for (size_t j = i + 1; j < areas_.size() && areas_[j].y0 == area.y0; ++j)
                bandY1 = std::max(bandY1, areas_[j].y1);
            band_.clear();
            for (size_t k = 0; k < list.size(); ++k) {
                const PixelRect& b = list[k].bounds;
                if (b.y0 < bandY1 && b.y1 > area.y0) band_.push_back(uint32_t(k));
            }
        }
        playArea(list, area, clear);
    }
    flushGeneric();
    if (generic_) SDL_RenderSetClipRect(generic_, nullptr);
    genericClip_ = PixelRect{-1, -1, -1, -1};
}

void CpuPlayer::playArea(const DrawList& list, const PixelRect& area, const Color4B& clear) {
    // From the clear colour up, every command that reaches into the area, clipped to it: the
    // same pixels as drawing the whole frame, there.
    area_ = area;
    clear_ = clear;
    needsClear_ = true;
    for (const uint32_t k : band_) {
        const DrawCommand& c = list[k];
        if (!c.bounds.intersects(area)) continue;
        clip_ = c.clip.intersection(area);
        switch (c.kind) {
            case DrawCommand::Kind::FILL: fill(c, k); break;
            case DrawCommand::Kind::PICTURE: picture(c, k); break;
            case DrawCommand::Kind::TEXT: text(list.textRun(c), c, k); break;
        }
    }
    ensureCleared(nullptr);  // nothing drawn here: the clear colour
}

void CpuPlayer::ensureCleared(const PixelRect* opaqueCover) {
    if (!needsClear_) return;
    needsClear_ = false;
    // The first thing drawn hides all of the area: no need to clear under it.
    if (opaqueCover && opaqueCover->contains(area_) && clip_.contains(area_)) return;
    flushGeneric();
    const uint32_t v = opaqueArgb(clear_);
    for (int y = area_.y0; y < area_.y1; ++y) {
        uint32_t* row = target().row(y);
        fillPixels(row + area_.x0, size_t(area_.x1 - area_.x0), v);
    }
}

void CpuPlayer::flushGeneric() {
    if (genericDirty_ && generic_) {
        SDL_RenderFlush(generic_);
        // The software renderer leaves its last clip on the surface.
        SDL_SetClipRect(surface_, nullptr);
    }
    genericDirty_ = false;
}

void CpuPlayer::useGenericClip() {
    if (clip_ == genericClip_) return;
    genericClip_ = clip_;
    genericDirty_ = true;
    // An empty SDL clip rectangle means "no clipping": use a 1-pixel strip outside instead.
    const SDL_Rect r =
        clip_.empty() ? SDL_Rect{-2, -2, 1, 1} : SDL_Rect{clip_.x0, clip_.y0, clip_.x1 - clip_.x0, clip_.y1 - clip_.y0};
    SDL_RenderSetClipRect(generic_, &r);
}

const PixelRect& CpuPlayer::screenBox(const DrawCommand& c, size_t index) {
    // The same for every area: worked out once a frame.
    if (!boxKnown_[index]) {
        boxKnown_[index] = 1;
        boxes_[index] = snap(toScreen(c.world, c.rect, height_));
    }
    return boxes_[index];
}

// ---------------------------------------------------------------------------------------------
// Rectangles

void CpuPlayer::fill(const DrawCommand& c, size_t index) {
    const PixelRect box = screenBox(c, index);
    const PixelRect vis = box.intersection(clip_);
    if (vis.empty()) return;
    if (axisAligned(c.world)) {
        ensureCleared(c.color.a == 255 ? &box : nullptr);
        flushGeneric();
        if (c.color.a == 255) {
            const uint32_t v = opaqueArgb(c.color);
            for (int y = vis.y0; y < vis.y1; ++y) fillPixels(target().row(y) + vis.x0, size_t(vis.x1 - vis.x0), v);
            return;
        }
        blendRect(target(), vis, c.color);
        return;
    }
    ensureCleared(nullptr);
    useGenericClip();
    const ScreenQuad q = toScreen(c.world, c.rect, height_);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{q.x[i], q.y[i]};
        v[i].color = SDL_Color{c.color.r, c.color.g, c.color.b, c.color.a};
        v[i].tex_coord = SDL_FPoint{0, 0};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(generic_, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(generic_, nullptr, v, 4, idx, 6);
    genericDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Pictures

void CpuPlayer::picture(const DrawCommand& c, size_t index) {
    const Texture2D* texture = c.texture;
    const Color4B& tint = c.color;
    const PixelRect box = screenBox(c, index);
    const PixelRect vis = box.intersection(clip_);
    if (vis.empty()) return;  // nothing of it is on screen

    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const bool opaque = texture->isOpaque() && plain && tint.a == 255;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const bool whole = w <= PictureCache::kMaxTextureSide && h <= PictureCache::kMaxTextureSide;
    if (mirroredAxisAligned(c.world) && whole) {
        // Mirrored: the plain on-screen copy with its rows reversed, so that a mirrored screen is
        // the exact mirror image of the plain one.
        if (!pictureAsked_[index]) {
            pictureAsked_[index] = 1;
            pictureCopies_[index] = pictures_.scaled(texture, c.src, w, h, true);
        }
        if (const PictureCache::Scaled* sc = pictureCopies_[index]) {
            ensureCleared(opaque ? &box : nullptr);
            flushGeneric();
            const RunPicture pic{static_cast<const uint8_t*>(sc->surface->pixels), sc->surface->pitch, &sc->runs,
                                 &sc->rowStart};
            drawPictureRows(target(), pic, box, vis, opaque, tint);
            return;
        }
    }
    if (axisAligned(c.world)) {
        // Fast path: a copy at the on-screen size (of only the part within the view, for a picture
        // larger than any copy may be), then row copies, or runs of opaque pixels copied and of
        // translucent ones blended.
        const PixelRect part = whole ? box : box.intersection(PixelRect{0, 0, width_, height_});
        Color4B one;
        if (paintsOneColour(c, box, one)) {
            // One opaque colour throughout (a plain background): every pixel of its copy would be
            // that colour, so the copy is neither made nor read.
            ensureCleared(&box);
            flushGeneric();
            const uint32_t v = opaqueArgb(one);
            for (int y = vis.y0; y < vis.y1; ++y) fillPixels(target().row(y) + vis.x0, size_t(vis.x1 - vis.x0), v);
            return;
        }
        if (!pictureAsked_[index]) {  // once, for all the areas
            pictureAsked_[index] = 1;
            pictureCopies_[index] =
                whole ? pictures_.scaled(texture, c.src, w, h) : pictures_.scaledPart(texture, c.src, box, part);
        }
        const PictureCache::Scaled* sc = pictureCopies_[index];
        if (sc) {
            ensureCleared(opaque ? &box : nullptr);
            flushGeneric();
            const RunPicture pic{static_cast<const uint8_t*>(sc->surface->pixels), sc->surface->pitch, &sc->runs,
                                 &sc->rowStart};
            drawPictureRows(target(), pic, part, vis, opaque, tint);
            return;
        }
        if (!whole) return;  // no copy of it could be had: never handed to the generic rasteriser whole
    }
    // Generic path: turned or mirrored pictures through the software rasteriser, from an upload
    // no larger than it can hold.
    ensureCleared(nullptr);
    const PictureCache::Uploaded* u = pictures_.uploaded(generic_, texture);
    if (!u) return;
    useGenericClip();
    SDL_Texture* t = u->texture;
    const Rect s(c.src.origin.x * u->scale, c.src.origin.y * u->scale, c.src.size.width * u->scale,
                 c.src.size.height * u->scale);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    SDL_SetTextureBlendMode(t, (texture->isOpaque() && tint.a == 255) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const float u0 = s.getMinX() / float(tw), u1 = s.getMaxX() / float(tw);
    const float v0 = s.getMinY() / float(th), v1 = s.getMaxY() / float(th);
    const ScreenQuad q = toScreen(c.world, c.rect, height_);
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
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(generic_, t, v, 4, idx, 6);
    genericDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Text

void CpuPlayer::text(const TextRun& run, const DrawCommand& c, size_t index) {
    // At the glyph size chosen when it was recorded (a text's size can depend on the frames before).
    const TextScale ts = recordedTextScale(c.rasterPx, c.rasterHdpi, c.rasterFast, run.fontSize);
    const AffineTransform& world = c.world;
    const Color4B& color = c.color;
    const PixelRect clip = runClip(run, world, clip_, height_);
    if (clip.empty()) return;
    ensureCleared(nullptr);
    flushGeneric();
    // Local space to view pixels (y down).
    AffineTransform flip;
    flip.d = -1.f;
    flip.ty = float(height_);
    const AffineTransform localToView = flip.concat(world);
    if (cellStart_[index] < 0) {  // the cells once, for all the areas
        cellStart_[index] = int64_t(cells_.size());
        for (size_t i = 0; i < run.count; ++i) cells_.push_back(glyphCell(run, i, world, height_));
        glyphs_.resize(cells_.size(), nullptr);
        glyphFonts_.resize(cells_.size(), 0);
        looked_.resize(cells_.size(), 0);
    }
    const size_t first = size_t(cellStart_[index]);
    const bool mirrored = !ts.fast && mirroredUpright(run, world, ts);
    for (size_t i = 0; i < run.count; ++i) {
        const size_t k = first + i;
        if (!cellMeets(cells_[k], clip)) continue;
        if (!looked_[k]) {
            looked_[k] = 1;
            glyphs_[k] = glyphIn(run, i, cells_[k], clip, ts.px, ts.hdpi, glyphFonts_[k]);
        }
        const GlyphBitmap* g = glyphs_[k];
        const int fontId = glyphFonts_[k];
        if (!g) continue;
        const PlacedGlyph& pg = run.glyphs[i];
        const uint64_t key = g->isColor() ? GlyphCache::key(fontId, ts.px, ts.hdpi, pg.codepoint) : 0;
        if (mirrored && !g->isColor()) {
            int gx = 0, gy = 0;
            mirroredGlyphOrigin(pg, *g, world, height_, gx, gy);
            blendGlyphMirrored(target(), *g, gx, gy, color, clip);
            continue;
        }
        if (ts.fast) {
            int gx = 0, gy = 0;
            uprightGlyphOrigin(pg, *g, world, height_, gx, gy);
            // Colour glyphs keep their colours: only the opacity applies.
            if (g->isColor())
                blendColorGlyph(target(), text_, key, *g, gx, gy, color.a, clip);
            else
                blendGlyph(target(), *g, gx, gy, color, clip);
            continue;
        }
        // The bitmap's top left corner sits at (lx0, ly1) in local space, one bitmap pixel being
        // 1 / ppuX by 1 / ppuY local units (y up).
        const float lx0 = pg.x + float(g->left) / ts.ppuX;
        const float ly1 = pg.baseline - float(g->top) / ts.ppuY;
        AffineTransform bitmapToLocal;
        bitmapToLocal.a = 1.f / ts.ppuX;
        bitmapToLocal.d = -1.f / ts.ppuY;
        bitmapToLocal.tx = lx0;
        bitmapToLocal.ty = ly1;
        Rect part(0, 0, float(g->width), float(g->height));
        if (run.clipped) {
            // The run's box in bitmap pixels.
            const float cu0 = (run.clip.getMinX() - lx0) * ts.ppuX, cu1 = (run.clip.getMaxX() - lx0) * ts.ppuX;
            const float cv0 = (ly1 - run.clip.getMaxY()) * ts.ppuY, cv1 = (ly1 - run.clip.getMinY()) * ts.ppuY;
            const float pu0 = std::max(0.f, cu0), pu1 = std::min(float(g->width), cu1);
            const float pv0 = std::max(0.f, cv0), pv1 = std::min(float(g->height), cv1);
            if (pu1 <= pu0 || pv1 <= pv0) continue;
            part = Rect(pu0, pv0, pu1 - pu0, pv1 - pv0);
        }
        const AffineTransform toView = localToView.concat(bitmapToLocal);
        if (g->isColor())
            blendColorGlyphMapped(target(), text_, key, *g, toView, part, color.a, clip);
        else
            blendGlyphMapped(target(), *g, toView, part, color, clip, glyphScratch_);
    }
}

// ---------------------------------------------------------------------------------------------
// Text that moved

bool CpuPlayer::paintsOneColour(const DrawCommand& c, const PixelRect& box, Color4B& colour) const {
    if (!axisAligned(c.world)) return false;
    if (c.kind == DrawCommand::Kind::FILL) {
        colour = c.color;
        return c.color.a == 255;
    }
    if (c.kind != DrawCommand::Kind::PICTURE) return false;
    const Texture2D* texture = c.texture;
    const Color4B& tint = c.color;
    if (!texture || !texture->isOpaque() || !texture->isOneColor() || tint.r != 255 || tint.g != 255 || tint.b != 255 ||
        tint.a != 255)
        return false;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const bool whole = w <= PictureCache::kMaxTextureSide && h <= PictureCache::kMaxTextureSide;
    const PixelRect part = whole ? box : box.intersection(PixelRect{0, 0, width_, height_});
    if (!(whole ? PictureCache::scales(texture, c.src, w, h) : PictureCache::scalesPart(texture, c.src, box, part)))
        return false;
    colour = texture->getOneColor();
    return true;
}

bool CpuPlayer::placeMovedGlyphs(const DrawList& list, const DrawCommand& c, const PixelRect& clip,
                                 std::vector<PlacedBitmap>& out) const {
    out.clear();
    const TextRun run = list.textRun(c);
    for (size_t i = 0; i < run.count; ++i) {
        int fontId = 0;
        const GlyphBitmap* g = visibleGlyph(run, i, c.world, clip, height_, c.rasterPx, c.rasterHdpi, fontId);
        if (!g) continue;
        if (g->isColor()) return false;
        PlacedBitmap p{g, 0, 0};
        uprightGlyphOrigin(run.glyphs[i], *g, c.world, height_, p.x, p.y);
        if (!out.empty() && out.back().x + out.back().glyph->width > p.x) return false;
        out.push_back(p);
    }
    return true;
}

bool CpuPlayer::playMovedText(const DrawList& before, const DrawList& now,
                              const std::vector<DrawList::Pair>& differences, const Color4B& clear) {
    if (!pixels_ || before.size() != now.size()) return false;
    const PixelRect view{0, 0, width_, height_};
    size_t count = 0;
    bool ok = true;
    for (const DrawList::Pair& d : differences) {
        if (!ok) break;
        const DrawCommand* was = d.was;
        const DrawCommand* is = d.is;
        using Kind = DrawCommand::Kind;
        // Paired by position: the same index in both lists.
        ok = was && is && was->kind == Kind::TEXT && is->kind == Kind::TEXT && was->rasterFast && is->rasterFast &&
             was->color == is->color && is->color.a == 255 && !was->textClipped && !is->textClipped &&
             was->clip == is->clip;
        if (!ok) break;
        const size_t index = size_t(is - now.commands().data());
        const PixelRect clip = is->clip.intersection(view);
        const PixelRect reach = was->bounds.unite(is->bounds).intersection(clip);
        // Nothing over it where it reaches; under it, one colour all over that, or nothing.
        for (size_t k = index + 1; k < now.size() && ok; ++k) ok = !now[k].bounds.intersects(reach);
        Color4B background = clear;
        for (size_t k = index; k-- > 0 && ok;) {
            const DrawCommand& c = now[k];
            if (!c.bounds.intersects(reach)) continue;
            const PixelRect box = snap(toScreen(c.world, c.rect, height_));
            ok = c.kind != Kind::TEXT && c.clip.contains(reach) && box.contains(reach) &&
                 paintsOneColour(c, box, background);
            break;
        }
        if (!ok) break;
        if (moved_.size() <= count) moved_.resize(count + 1);
        MovedText& m = moved_[count++];
        m.color = is->color;
        m.background = background;
        m.clip = clip;
        ok = placeMovedGlyphs(before, *was, clip, m.was) && placeMovedGlyphs(now, *is, clip, m.is);
    }
    if (!ok || count == 0) return false;
    for (size_t i = 0; i < count; ++i) {
        const MovedText& m = moved_[i];
        moveGlyphs(target(), m.was, m.is, m.color, m.background, m.clip, movedScratch_);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Between frames

void CpuPlayer::endFrame(const DrawList& list) {
    // Pictures still on screen keep their copies whether or not they were drawn again.
    const PixelRect all{0, 0, width_, height_};
    for (const DrawCommand& c : list.commands()) {
        if (c.kind != DrawCommand::Kind::PICTURE) continue;
        if (mirroredAxisAligned(c.world)) {
            const PixelRect box = snap(toScreen(c.world, c.rect, height_));
            pictures_.keep(c.texture, c.src, &box, nullptr, true);
            continue;
        }
        if (!axisAligned(c.world)) {
            pictures_.keep(c.texture, c.src, nullptr, nullptr);
            continue;
        }
        const PixelRect box = snap(toScreen(c.world, c.rect, height_));
        const bool whole =
            box.x1 - box.x0 <= PictureCache::kMaxTextureSide && box.y1 - box.y0 <= PictureCache::kMaxTextureSide;
        const PixelRect part = box.intersection(all);
        pictures_.keep(c.texture, c.src, &box, whole ? nullptr : &part);
    }
    pictures_.trim();
}

}  // namespace stage
