#pragma once
// Where the glyphs of a text run land on screen, the same for recording a frame (the pixels a
// text command may change) and for playing it (the pixels it does change): the glyph size a run
// is rasterised at for its world transform, the culling of glyphs outside the clip, and an upright
// glyph's top left pixel.
#include "stage/base/Types.h"
#include "stage/render/DrawList.h"
#include "stage/render/Canvas.h"

namespace stage {

struct GlyphBitmap;
class TextCache;

// How text is rasterised for a world transform: glyph pixel size, horizontal resolution, glyph
// pixels per local unit, and whether glyphs are blended directly (axis-aligned, not stretched
// beyond the glyph size limit).
struct TextScale {
    int px = 0;
    int hdpi = 72;
    float ppuX = 1.f, ppuY = 1.f;
    bool fast = false;
};

// Glyphs are never rasterised larger: larger text is drawn from glyphs of this size, stretched.
constexpr int kMaxGlyphPixels = 2400;

// Decides the glyph size of a run for this frame, advancing the text's size state
// (TextCache::rasterSize): once per text and frame. False when the transform shows nothing.
bool decideTextScale(TextCache& text, const TextRun& run, const AffineTransform& world, TextScale& out);
// The scale of a recorded text command (decided when it was recorded).
TextScale recordedTextScale(int px, int hdpi, bool fast, float fontSize);

// The view pixels of glyph `i`'s cell (its advance and line height, with slack for ink beyond
// them): a glyph is drawn only where its cell meets the clip (a clip inside the view). One that
// meets no clip when the run's own box cuts it.
PixelRect glyphCell(const TextRun& run, size_t i, const AffineTransform& world, int viewHeight);
inline bool cellMeets(const PixelRect& cell, const PixelRect& clip) {
    return cell.x1 > clip.x0 && cell.x0 < clip.x1 && cell.y1 > clip.y0 && cell.y0 < clip.y1;
}
// Glyph `i`'s bitmap when its cell meets the clip (a cell from glyphCell), else null.
const GlyphBitmap* glyphIn(const TextRun& run, size_t i, const PixelRect& cell, const PixelRect& clip, int px, int hdpi,
                           int& fontId);

// The bitmap of glyph `i` of a run at raster size px, from the font it is drawn with (a fallback
// font's glyph, an emoji, from that font), or null when its cell lies outside the run's own box or
// outside `clip` (view pixels): culled before anything is rasterised.
const GlyphBitmap* visibleGlyph(const TextRun& run, size_t i, const AffineTransform& world, const PixelRect& clip,
                                int viewHeight, int px, int hdpi, int& fontId);

// The clip of a run's glyphs: `clip` cut to the run's own box when it has one.
PixelRect runClip(const TextRun& run, const AffineTransform& world, const PixelRect& clip, int viewHeight);

// The top left view pixel of an upright glyph's bitmap (TextScale::fast).
void uprightGlyphOrigin(const PlacedGlyph& pg, const GlyphBitmap& g, const AffineTransform& world, int viewHeight,
                        int& gx, int& gy);

// Glyphs turned over left to right and otherwise upright, rasterised at their on-screen size (a
// mirrored screen): each is drawn as the mirror image of its upright bitmap, so that the
// mirrored text is exactly the mirror image of the same text drawn upright.
bool mirroredUpright(const TextRun& run, const AffineTransform& world, const TextScale& ts);
// Where such a glyph's mirrored bitmap goes: its left column and top row in view pixels.
void mirroredGlyphOrigin(const PlacedGlyph& pg, const GlyphBitmap& g, const AffineTransform& world, int viewHeight,
                         int& gx, int& gy);

// Every pixel the run's visible glyphs may change, within `clip` (the clip in force).
PixelRect textBounds(const TextRun& run, const AffineTransform& world, const TextScale& ts, const PixelRect& clip,
                     int viewHeight);

}  // namespace stage
