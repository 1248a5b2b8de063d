#pragma once
// The software renderer's fast paths: what it draws into its ARGB8888 frame directly instead of
// through the generic (SDL) rasteriser. Axis-aligned pictures copied row by row from a copy at
// their on-screen size, translucent rectangles blended span by span, and glyphs blended from
// their coverage bitmaps (upright, or mapped pixel by pixel when turned or stretched; colour
// glyphs with their own colours). Every function clips to the rectangle it is given.
#include <cstdint>
#include <cstring>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/DrawList.h"

namespace stage {

struct GlyphBitmap;
class TextCache;

// The frame drawn into: ARGB8888 rows, top to bottom.
struct PixelTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;   // bytes from one row to the next
    int height = 0;  // rows (the view's height)
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(pitch)); }
};

// A picture at its on-screen size: ARGB8888 pixels and, unless it is opaque, its alpha runs
// (PixelRuns.h; empty rowStart: every pixel is blended).
struct RunPicture {
    const uint8_t* pixels = nullptr;
    int pitch = 0;
    const std::vector<uint32_t>* runs = nullptr;
    const std::vector<uint32_t>* rowStart = nullptr;
};

// The picture placed at `box` (view pixels, its size), drawn where it is visible (`vis`, within
// box) with the tint: rows copied when `copyRows` (an opaque picture, untinted), else opaque runs
// copied (untinted) and the rest blended.
void drawPictureRows(const PixelTarget& to, const RunPicture& picture, const PixelRect& box, const PixelRect& vis,
                     bool copyRows, const Color4B& tint);

// n pixels from d set to v; n pixels copied from s to d. Short spans (a glyph's edge, a
// picture's rounded corner) in a loop, long ones by the C library.
void fillLongPixels(uint32_t* d, size_t n, uint32_t v);
inline void fillPixels(uint32_t* d, size_t n, uint32_t v) {
    if (n >= 16) return fillLongPixels(d, n, v);
    for (size_t i = 0; i < n; ++i) d[i] = v;
}
inline void copyPixels(uint32_t* d, const uint32_t* s, size_t n) {
    if (n >= 16) {
        std::memcpy(d, s, n * 4);
        return;
    }
    for (size_t i = 0; i < n; ++i) d[i] = s[i];
}

// A translucent colour blended over every pixel of `vis`.
void blendRect(const PixelTarget& to, const PixelRect& vis, const Color4B& color);

// An upright glyph with its bitmap's top left corner at (gx, gy), in one colour.
void blendGlyph(const PixelTarget& to, const GlyphBitmap& g, int gx, int gy, const Color4B& color,
                const PixelRect& clip);
// The same glyph turned over left to right, its bitmap's last column at gx: pixel for pixel the
// mirror image of blendGlyph's.
void blendGlyphMirrored(const PixelTarget& to, const GlyphBitmap& g, int gx, int gy, const Color4B& color,
                        const PixelRect& clip);

// Room that blendGlyphMapped reuses from glyph to glyph.
struct MappedGlyphScratch {
    struct Row {  // a row's pixels k0..k1 and the 16.16 bitmap point of k0
        int k0, k1;
        int32_t u, v;
    };
    std::vector<Row> rows;
    std::vector<const uint8_t*> lines;  // the bitmap's rows
};

// The part `part` of a glyph's bitmap (its pixels, v down from the top) through `toView`, which
// maps a bitmap point to view pixels: a turned, scaled or stretched glyph.
void blendGlyphMapped(const PixelTarget& to, const GlyphBitmap& g, const AffineTransform& toView, const Rect& part,
                      const Color4B& color, const PixelRect& clip, MappedGlyphScratch& scratch);

// An upright glyph's bitmap and the view pixel its top left corner lands on.
struct PlacedBitmap {
    const GlyphBitmap* glyph = nullptr;
    int x = 0, y = 0;
};

// Room that moveGlyphs reuses from frame to frame: one row's coverage before and now.
struct MovedGlyphScratch {
    // Rows are compared a few ahead of the rows written, so that the memory of the pixels to
    // write is asked for meanwhile: per row in flight, its coverage now and the groups to write.
    static constexpr int kAhead = 3;
    std::vector<uint8_t> was, is[kAhead];
    std::vector<int> groups[kAhead];
};

// Text in one opaque colour that moved over one plain opaque colour, nothing else drawn there:
// the pixels within `clip` that showed the glyphs `was` drawn over `background` become those of
// the glyphs `is` drawn over it. Over the background a pixel's value follows from its coverage
// alone, so only pixels whose coverage changed are written (in groups of a few). Each list's
// bitmaps lie apart (no view pixel in two of them). The pixels are those that blendGlyph draws
// over the background.
void moveGlyphs(const PixelTarget& to, const std::vector<PlacedBitmap>& was, const std::vector<PlacedBitmap>& is,
                const Color4B& color, const Color4B& background, const PixelRect& clip, MovedGlyphScratch& scratch);

// Colour glyphs (emoji), in their own colours with the opacity only: their pixels at the
// on-screen size come from `copies` (key: the glyph's GlyphCache key), asked only when some of
// the glyph shows.
void blendColorGlyph(const PixelTarget& to, TextCache& copies, uint64_t key, const GlyphBitmap& g, int gx, int gy,
                     uint8_t opacity, const PixelRect& clip);
void blendColorGlyphMapped(const PixelTarget& to, TextCache& copies, uint64_t key, const GlyphBitmap& g,
                           const AffineTransform& toView, const Rect& part, uint8_t opacity, const PixelRect& clip);

}  // namespace stage
