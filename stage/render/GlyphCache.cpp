/*
 * Rasterises glyphs on demand through SDL_ttf and keeps them within a byte budget. glyph() looks
 * up a packed key, and on a miss crops the rendered character to its ink and stores either
 * coverage with runs and tiles, or, through colorGlyph(), colour pixels. Each lookup stamps the
 * entry with the current frame number; endFrame() uses those stamps to evict the longest unused
 * entries and then starts the next frame. bytes_ has to follow each insertion and removal, since
 * eviction goes by it alone.
 */
#include "stage/render/GlyphCache.h"

#include "stage/base/EngineSlot.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "stage/render/Font.h"
#include "stage/render/PixelRuns.h"

namespace stage {

GlyphCache& GlyphCache::instance() { return engineService<GlyphCache>("GlyphCache (the glyph cache)"); }

// Packs the four values into separate bit fields: 8 bits of fontId from bit 56, 10 of hdpi from
// 46, 21 of pixelSize from 25, and 25 of codepoint at the bottom. Values within those widths
// cannot share a key.
uint64_t GlyphCache::key(int fontId, int pixelSize, int hdpi, uint32_t codepoint) {
    return (uint64_t(uint32_t(fontId) & 0xFF) << 56) | (uint64_t(uint32_t(hdpi) & 0x3FF) << 46) |
           (uint64_t(uint32_t(pixelSize) & 0x1FFFFF) << 25) | (uint64_t(codepoint) & 0x1FFFFFF);
}

namespace {

// Area average of an ARGB picture (straight alpha) onto a smaller one, colours weighted by alpha.
std::vector<uint32_t> shrink(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out(size_t(dw) * dh, 0);
    for (int y = 0; y < dh; ++y) {
        // Each output row takes at least one source row, and neighbouring spans meet without gaps:
        // 5 rows onto 2 gives rows 0 to 1, then 2 to 4.
        const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const uint32_t p = src[size_t(yy) * sw + xx];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    // Weighting by alpha keeps the hidden colour of transparent pixels out of the
                    // average. One opaque white and one clear black pixel give alpha (255 + 1) / 2
                    // = 128 and red 255 * 255 / 255 = 255, still white.
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                    ++n;
                }
            // Avoids dividing by zero below; the pixel stays 0, fully transparent.
            if (a == 0) continue;
            out[size_t(y) * dw + x] =
                (uint32_t((a + n / 2) / n) << 24) | (uint32_t(r / a) << 16) | (uint32_t(g / a) << 8) | uint32_t(b / a);
        }
    }
    return out;
}

}  // namespace

// A colour glyph of a fixed-size font: the font's pixels cropped to their ink, reduced to the
// on-screen size when that is smaller, kept as they are when it is larger (scaled when drawn).
GlyphBitmap GlyphCache::colorGlyph(void* ttf, int fixedHeight, int pixelSize, int hdpi, uint32_t codepoint) {
    auto* font = static_cast<TTF_Font*>(ttf);
    GlyphBitmap g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    // A character without ink, such as a space, yields an empty bitmap. glyph() stores that too,
    // so it is not rasterised again.
    if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &adv) != 0 || maxx <= minx || maxy <= miny)
        return g;
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (!raw) return g;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return g;
    SDL_LockSurface(s);
    auto px = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
    };
    // The box starts inside out, so x1 stays -1 when no pixel has any alpha, and the test after
    // the loops fails.
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (px(x, y) >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0 && y1 >= y0) {
        const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
        std::vector<uint32_t> crop(size_t(cw) * ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) crop[size_t(y) * cw + x] = px(x0 + x, y0 + y);
        const float base = float(fixedHeight > 0 ? fixedHeight : std::max(1, TTF_FontHeight(font)));
        // The horizontal scale equals the vertical one at an hdpi of 72. A pixelSize of 32 on a
        // base of 128 gives sy = 0.25, and an hdpi of 144 then gives sx = 0.5.
        const float sy = float(pixelSize) / base, sx = sy * float(hdpi) / 72.f;
        const int penX = minx < 0 ? -minx : 0;
        const int baseY = std::max(TTF_FontAscent(font), maxy);
        g.width = std::max(1, int(std::lround(float(cw) * sx)));
        g.height = std::max(1, int(std::lround(float(ch) * sy)));
        g.left = int(std::lround(float(x0 - penX) * sx));
        // Rows count downwards from the baseline, so ink above it has a negative top: y0 = 10 with
        // baseY = 90 at a scale of 0.25 gives -20.
        g.top = int(std::lround(float(y0 - baseY) * sy));
        // Each axis is reduced on its own and never enlarged: a 100 x 100 crop shown at 50 x 120
        // is stored as 50 x 100. srcWidth and srcHeight describe the stored pixels, width and
        // height the size on screen.
        if (g.width < cw || g.height < ch) {
            const int dw = std::min(cw, g.width), dh = std::min(ch, g.height);
            g.argb = shrink(crop, cw, ch, dw, dh);
            g.srcWidth = dw;
            g.srcHeight = dh;
        } else {
            g.argb = std::move(crop);
            g.srcWidth = cw;
            g.srcHeight = ch;
        }
        if (g.width >= (1 << 15) || g.height >= (1 << 15)) g = GlyphBitmap{};
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
}

// The cache owns the returned bitmap; endFrame() and clear() can erase it, so the pointer must not
// be kept beyond them.
const GlyphBitmap* GlyphCache::glyph(int fontId, int pixelSize, int hdpi, uint32_t codepoint) {
    uint64_t k = key(fontId, pixelSize, hdpi, codepoint);
    auto it = glyphs_.find(k);
    if (it != glyphs_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    auto* font = static_cast<TTF_Font*>(FontLibrary::instance().rasterFont(fontId, pixelSize, hdpi));
    // Nothing is stored for a font that cannot be had, so the next call asks for it again.
    if (!font) return nullptr;
    ++rasterised_;
    if (FontLibrary::instance().isColor(fontId)) {
        GlyphBitmap g = colorGlyph(font, FontLibrary::instance().fixedHeight(fontId), pixelSize, hdpi, codepoint);
        g.lastFrame = frame_;
        bytes_ += g.byteSize();
        return &(glyphs_[k] = std::move(g));
    }
    GlyphBitmap g;
    g.lastFrame = frame_;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    bool hasMetrics = TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &adv) == 0;
    // White on black gives an 8-bit surface whose palette runs from background to text colour, so
    // the red of a pixel's palette entry is its coverage.
    SDL_Surface* s =
        (hasMetrics && maxx > minx && maxy > miny)
            ? TTF_RenderGlyph32_Shaded(font, codepoint, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255})
            : nullptr;
    if (s && s->format->BytesPerPixel == 1 && s->format->palette) {
        SDL_LockSurface(s);
        const SDL_Color* pal = s->format->palette->colors;
        int npal = s->format->palette->ncolors;
        auto cov = [&](int x, int y) -> uint8_t {
            uint8_t idx = static_cast<const uint8_t*>(s->pixels)[size_t(y) * s->pitch + x];
            return idx < npal ? pal[idx].r : 0;
        };
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (cov(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // Without ink the bitmap stays empty, with no tiles, and is stored all the same.
        if (x1 >= x0 && y1 >= y0) {
            g.width = x1 - x0 + 1;
            g.height = y1 - y0 + 1;
            g.coverage.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = cov(x0 + x, y0 + y);
            // The single-glyph surface puts the pen at x = max(0, -minx) and the baseline at the
            // font's ascent (lower when the glyph rises above it).
            int penX = minx < 0 ? -minx : 0;
            int baseY = std::max(TTF_FontAscent(font), maxy);
            g.left = x0 - penX;
            g.top = y0 - baseY;
            encodeRuns(g.coverage.data(), size_t(g.width), g.width, g.height, g.runs, g.rowStart);
            g.runs.shrink_to_fit();
            // Tiles: ink anywhere / 255 everywhere (a tile cut by the bitmap's edge is never full).
            const int shift = GlyphBitmap::kTileShift, tw = g.tilesWide();
            const int th = (g.height + (1 << shift) - 1) >> shift;
            // Ink is gathered by OR from 0 and fullness by AND from 1: one pixel above 0 makes a
            // tile inked, one below 255 ends its being full.
            std::vector<uint8_t> inked(size_t(tw) * th, 0), full(size_t(tw) * th, 1);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const size_t t = size_t(y >> shift) * tw + size_t(x >> shift);
                    const uint8_t c = g.coverage[size_t(y) * g.width + x];
                    inked[t] |= c != 0;
                    full[t] &= c == 255;
                }
            g.tiles.assign(inked.size(), GlyphBitmap::kTileEmpty);
            for (int ty = 0; ty < th; ++ty)
                for (int tx = 0; tx < tw; ++tx) {
                    const size_t t = size_t(ty) * tw + size_t(tx);
                    // FrameDamage takes a full tile as opaque ink across its whole area, which a
                    // tile reaching past the bitmap cannot promise.
                    const bool whole = ((tx + 1) << shift) <= g.width && ((ty + 1) << shift) <= g.height;
                    if (inked[t]) g.tiles[t] = full[t] && whole ? GlyphBitmap::kTileFull : GlyphBitmap::kTileMixed;
                }
        }
        SDL_UnlockSurface(s);
    }
    if (s) SDL_FreeSurface(s);
    if (g.width >= kMaxRunWidth) g = GlyphBitmap{};  // beyond what runs can describe
    // Counted before the move, which may leave g without the vectors that are measured.
    bytes_ += g.byteSize();
    return &(glyphs_[k] = std::move(g));
}

void GlyphCache::endFrame() {
    if (bytes_ > budget_) {
        std::vector<std::pair<uint64_t, uint64_t>> old;  // (last frame, key)
        for (auto& kv : glyphs_)
            if (kv.second.lastFrame < frame_) old.emplace_back(kv.second.lastFrame, kv.first);
        // Pairs sort by last frame first, so the longest unused go first; the key only settles
        // ties.
        std::sort(old.begin(), old.end());
        for (auto& o : old) {
            if (bytes_ <= budget_) break;
            auto it = glyphs_.find(o.second);
            bytes_ -= it->second.byteSize();
            glyphs_.erase(it);
        }
    }
    // Comes after the eviction, which compares stamps with the frame just ended.
    ++frame_;
}

void GlyphCache::clear() {
    // Pointers handed out by glyph() end here, whatever frame they came from.
    glyphs_.clear();
    bytes_ = 0;
}

}  // namespace stage
