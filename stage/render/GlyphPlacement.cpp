#include "stage/render/GlyphPlacement.h"

#include <algorithm>
#include <cmath>

#include "stage/render/GlyphCache.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/TextCache.h"

namespace stage {

bool decideTextScale(TextCache& text, const TextRun& run, const AffineTransform& world, TextScale& out) {
    const float scaleX = std::hypot(world.a, world.b);  // screen pixels per local unit along x
    const float scaleY = std::hypot(world.c, world.d);
    if (scaleX <= 0.f || scaleY <= 0.f) return false;
    // Glyphs are rasterised at the on-screen pixel size; a horizontal stretch goes into the
    // font's horizontal resolution so that it, too, is rasterised rather than magnified.
    const int wantPx = std::max(1, int(std::lround(run.fontSize * scaleY)));
    const int wantHdpi = std::clamp(int(std::lround(72.f * scaleX / scaleY)), 8, 1024);
    // While its size changes, a text keeps the glyphs it was drawn with and scales them.
    const TextCache::TextSize size = text.rasterSize(run, wantPx, wantHdpi);
    int px = size.px, hdpi = size.hdpi;
    if (px > kMaxGlyphPixels) px = kMaxGlyphPixels;
    if (px * hdpi / 72 > kMaxGlyphPixels) hdpi = std::max(8, kMaxGlyphPixels * 72 / px);  // very wide: narrower
    out = recordedTextScale(px, hdpi, axisAligned(world) && px == wantPx && hdpi == wantHdpi, run.fontSize);
    return true;
}

TextScale recordedTextScale(int px, int hdpi, bool fast, float fontSize) {
    TextScale ts;
    ts.px = px;
    ts.hdpi = hdpi;
    ts.ppuY = float(px) / fontSize;  // glyph pixels per local unit
    ts.ppuX = ts.ppuY * float(hdpi) / 72.f;
    ts.fast = fast;
    return ts;
}

PixelRect glyphCell(const TextRun& run, size_t i, const AffineTransform& world, int viewHeight) {
    const PlacedGlyph& pg = run.glyphs[i];
    const float slack = run.fontSize * 0.5f;
    const Rect cell(pg.x - slack, pg.baseline - run.descent - slack, pg.advance + 2 * slack,
                    run.ascent + run.descent + 2 * slack);
    if (run.clipped && !cell.intersectsRect(run.clip)) return {};  // meets no clip: clips lie in the view
    return snap(toScreen(world, cell, viewHeight));
}

const GlyphBitmap* glyphIn(const TextRun& run, size_t i, const PixelRect& cell, const PixelRect& clip, int px, int hdpi,
                           int& fontId) {
    if (!cellMeets(cell, clip)) return nullptr;
    const PlacedGlyph& pg = run.glyphs[i];
    fontId = pg.fontId >= 0 ? pg.fontId : run.fontId;
    const GlyphBitmap* g = GlyphCache::instance().glyph(fontId, px, hdpi, pg.codepoint);
    return g && g->width > 0 ? g : nullptr;
}

const GlyphBitmap* visibleGlyph(const TextRun& run, size_t i, const AffineTransform& world, const PixelRect& clip,
                                int viewHeight, int px, int hdpi, int& fontId) {
    return glyphIn(run, i, glyphCell(run, i, world, viewHeight), clip, px, hdpi, fontId);
}

PixelRect runClip(const TextRun& run, const AffineTransform& world, const PixelRect& clip, int viewHeight) {
    // The run's own box: exact on the screen when axis-aligned; otherwise its bounds here, and
    // each glyph is cut in local space when drawn.
    if (!run.clipped) return clip;
    return clip.intersection(snap(toScreen(world, run.clip, viewHeight)));
}

void uprightGlyphOrigin(const PlacedGlyph& pg, const GlyphBitmap& g, const AffineTransform& world, int viewHeight,
                        int& gx, int& gy) {
    const Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
    gx = int(std::lround(pen.x)) + g.left;
    gy = int(std::lround(float(viewHeight) - pen.y)) + g.top;
}

bool mirroredUpright(const TextRun& run, const AffineTransform& world, const TextScale& ts) {
    if (!mirroredAxisAligned(world)) return false;
    const float scaleX = std::fabs(world.a), scaleY = std::fabs(world.d);
    if (scaleX <= 0.f || scaleY <= 0.f) return false;
    const int wantPx = std::max(1, int(std::lround(run.fontSize * scaleY)));
    const int wantHdpi = std::clamp(int(std::lround(72.f * scaleX / scaleY)), 8, 1024);
    return ts.px == wantPx && ts.hdpi == wantHdpi;
}

void mirroredGlyphOrigin(const PlacedGlyph& pg, const GlyphBitmap& g, const AffineTransform& world, int viewHeight,
                         int& gx, int& gy) {
    // Upright, the bitmap's columns run from the rounded pen plus its left bearing; mirrored, the
    // same columns end there, counted from the other side.
    // Upright rounds a pen half way between pixels up; mirrored, that is down.
    const Vec2 pen = world.apply(Vec2(pg.x, pg.baseline));
    gx = int(std::ceil(pen.x - 0.5f)) - g.left - g.width;
    gy = int(std::lround(float(viewHeight) - pen.y)) + g.top;
}

PixelRect textBounds(const TextRun& run, const AffineTransform& world, const TextScale& ts, const PixelRect& clipIn,
                     int viewHeight) {
    const PixelRect clip = runClip(run, world, clipIn, viewHeight);
    if (clip.empty()) return {};
    PixelRect out;
    const bool mirrored = !ts.fast && mirroredUpright(run, world, ts);
    for (size_t i = 0; i < run.count; ++i) {
        int fontId = 0;
        const GlyphBitmap* g = visibleGlyph(run, i, world, clip, viewHeight, ts.px, ts.hdpi, fontId);
        if (!g) continue;
        const PlacedGlyph& pg = run.glyphs[i];
        if (mirrored && !g->isColor()) {
            int gx = 0, gy = 0;
            mirroredGlyphOrigin(pg, *g, world, viewHeight, gx, gy);
            out = out.unite(PixelRect{gx, gy, gx + g->width, gy + g->height});
            continue;
        }
        if (ts.fast) {
            int gx = 0, gy = 0;
            uprightGlyphOrigin(pg, *g, world, viewHeight, gx, gy);
            out = out.unite(PixelRect{gx, gy, gx + g->width, gy + g->height});
            continue;
        }
        const float lx0 = pg.x + float(g->left) / ts.ppuX, lx1 = lx0 + float(g->width) / ts.ppuX;
        const float ly1 = pg.baseline - float(g->top) / ts.ppuY, ly0 = ly1 - float(g->height) / ts.ppuY;
        out = out.unite(outerBounds(toScreen(world, Rect(lx0, ly0, lx1 - lx0, ly1 - ly0), viewHeight)));
    }
    return out.intersection(clip);
}

}  // namespace stage
