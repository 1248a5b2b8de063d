/*
 * Turns the differences between two draw lists into rectangles to draw again. between() lays a
 * grid of tiles over the view, clears it and marks tiles for each differing pair of commands:
 * markMovedText() first tries to mark only the tiles where a moved text can show a change, and
 * when it declines, mark() takes the old and new bounds whole. rects() then merges the marked
 * tiles. The grid, its size and the scratch ink states are members these steps share, so between()
 * must set the sizes before anything is marked.
 */
#include "stage/render/FrameDamage.h"

#include <algorithm>

#include "stage/render/GlyphCache.h"
#include "stage/render/GlyphPlacement.h"

namespace stage {

namespace {

constexpr int kTile = 1 << FrameDamage::kTileShift;

// Rounds down where C++ division rounds towards zero, for a positive q: floorDiv(-1, 32) is 0 - 1
// = -1, so a pixel just left of the view falls in tile -1 and not in tile 0.
int floorDiv(int p, int q) { return p / q - ((p % q != 0) && (p < 0)); }

}  // namespace

std::vector<PixelRect> FrameDamage::between(const DrawList& before, const DrawList& now, int width, int height) {
    width_ = width;
    height_ = height;
    // Rounded up, so a tile cut by the right or bottom edge still counts: a width of 100 gives
    // (100 + 31) >> 5 = 4 tiles.
    tilesWide_ = (width + kTile - 1) >> kTileShift;
    tilesHigh_ = (height + kTile - 1) >> kTileShift;
    marks_.assign(size_t(tilesWide_) * size_t(tilesHigh_), 0);
    differences_.clear();
    DrawList::differences(before, now, [&](const DrawCommand* was, const DrawCommand* is) {
        differences_.push_back({was, is});
        // False means that no tile was marked for the pair, so both bounds are marked below.
        if (was && is && markMovedText(before, *was, now, *is)) return;
        if (was) mark(was->bounds);
        if (is) mark(is->bounds);
    });
    return rects();
}

void FrameDamage::mark(const PixelRect& r) {
    const PixelRect c = r.intersection(PixelRect{0, 0, width_, height_});
    if (c.empty()) return;
    // x1 and y1 are exclusive, hence the - 1: a rectangle from 0 to 32 touches tile 0 alone.
    const int tx0 = c.x0 >> kTileShift, tx1 = (c.x1 - 1) >> kTileShift;
    const int ty0 = c.y0 >> kTileShift, ty1 = (c.y1 - 1) >> kTileShift;
    for (int ty = ty0; ty <= ty1; ++ty)
        std::fill_n(marks_.begin() + ptrdiff_t(ty) * tilesWide_ + tx0, tx1 - tx0 + 1, uint8_t(1));
}

bool FrameDamage::markMovedText(const DrawList& before, const DrawCommand& was, const DrawList& now,
                                const DrawCommand& is) {
    using Kind = DrawCommand::Kind;
    // Only where the text's own pixels are all there is to it: upright glyphs blended directly, in
    // one opaque colour (a wholly covered pixel is that colour whatever lies below), not cut by a
    // box of their own, under the same clip in both frames.
    if (was.kind != Kind::TEXT || is.kind != Kind::TEXT || !was.rasterFast || !is.rasterFast) return false;
    if (!(was.color == is.color) || is.color.a != 255 || was.textClipped || is.textClipped) return false;
    // inkTiles() does not cut a glyph's ink at the clip, so the states compare only while both
    // frames cut at the same place.
    if (!(was.clip == is.clip)) return false;
    const PixelRect range = was.bounds.unite(is.bounds).intersection(PixelRect{0, 0, width_, height_});
    if (range.empty()) return true;
    // Both calls take the same range, so index k below names the same view tile in was_ and is_.
    // Nothing is marked before both succeed, which lets the caller fall back on whole bounds.
    if (!inkTiles(before, was, range, was_) || !inkTiles(now, is, range, is_)) return false;
    const int tx0 = range.x0 >> kTileShift, tx1 = ((range.x1 - 1) >> kTileShift) + 1;
    const int ty0 = range.y0 >> kTileShift, ty1 = ((range.y1 - 1) >> kTileShift) + 1;
    const int w = tx1 - tx0;
    for (int ty = ty0; ty < ty1; ++ty)
        for (int tx = tx0; tx < tx1; ++tx) {
            const size_t k = size_t(ty - ty0) * size_t(w) + size_t(tx - tx0);
            // kNone twice or kCovered twice draws the same pixels. kPartly twice may not, as the
            // edge of the ink can have shifted inside the tile.
            if (was_[k] != is_[k] || was_[k] == kPartly) marks_[size_t(ty) * size_t(tilesWide_) + size_t(tx)] = 1;
        }
    return true;
}

// Reads each visible glyph's coverage tiles instead of its pixels. After false, states may be half
// filled and must not be used.
bool FrameDamage::inkTiles(const DrawList& list, const DrawCommand& c, const PixelRect& range,
                           std::vector<uint8_t>& states) {
    const int tx0 = range.x0 >> kTileShift, tx1 = ((range.x1 - 1) >> kTileShift) + 1;
    const int ty0 = range.y0 >> kTileShift, ty1 = ((range.y1 - 1) >> kTileShift) + 1;
    const int w = tx1 - tx0;
    states.assign(size_t(w) * size_t(ty1 - ty0), kNone);
    const TextRun run = list.textRun(c);
    const int gs = GlyphBitmap::kTileShift;
    for (size_t i = 0; i < run.count; ++i) {
        int fontId = 0;
        const GlyphBitmap* g = visibleGlyph(run, i, c.world, c.clip, height_, c.rasterPx, c.rasterHdpi, fontId);
        if (!g) continue;
        if (g->isColor() || g->tiles.empty()) return false;
        int gx = 0, gy = 0;
        uprightGlyphOrigin(run.glyphs[i], *g, c.world, height_, gx, gy);
        const PixelRect box{gx, gy, gx + g->width, gy + g->height};
        const int gtw = g->tilesWide(), gth = int(g->tiles.size()) / gtw;
        // The view tiles the bitmap reaches, within the range.
        const int sx0 = std::max(tx0, floorDiv(box.x0, kTile)), sx1 = std::min(tx1, floorDiv(box.x1 - 1, kTile) + 1);
        const int sy0 = std::max(ty0, floorDiv(box.y0, kTile)), sy1 = std::min(ty1, floorDiv(box.y1 - 1, kTile) + 1);
        for (int sy = sy0; sy < sy1; ++sy) {
            const int py0 = sy * kTile, py1 = py0 + kTile;
            // Glyph tiles under this view tile, both ends included and held within the bitmap; the
            // offset is negative when the glyph starts inside the view tile.
            const int gy0 = std::max(0, (py0 - gy) >> gs), gy1 = std::min(gth - 1, (py1 - 1 - gy) >> gs);
            for (int sx = sx0; sx < sx1; ++sx) {
                const int px0 = sx * kTile, px1 = px0 + kTile;
                const int gx0 = std::max(0, (px0 - gx) >> gs), gx1 = std::min(gtw - 1, (px1 - 1 - gx) >> gs);
                bool any = false, allCovered = true;
                for (int ty = gy0; ty <= gy1; ++ty)
                    for (int tx = gx0; tx <= gx1; ++tx) {
                        const uint8_t t = g->tiles[size_t(ty) * size_t(gtw) + size_t(tx)];
                        any |= t != GlyphBitmap::kTileEmpty;
                        allCovered &= t == GlyphBitmap::kTileFull;
                    }
                if (!any) continue;
                // A view tile reaching past the bitmap has bare pixels even if each glyph tile
                // under it is full.
                const bool inside = px0 >= box.x0 && px1 <= box.x1 && py0 >= box.y0 && py1 <= box.y1;
                uint8_t& s = states[size_t(sy - ty0) * size_t(w) + size_t(sx - tx0)];
                // The larger state wins: covered by one glyph (1) and touched by another (2) gives
                // kPartly, which errs towards drawing again.
                s = std::max<uint8_t>(s, allCovered && inside ? kCovered : kPartly);
            }
        }
    }
    return true;
}

std::vector<PixelRect> FrameDamage::rects() const {
    // Runs of marked tiles along each row, a run joined to the one right above it when both span
    // the same tiles.
    std::vector<PixelRect> out;
    std::vector<size_t> above, here;  // indices into out of the runs of the row above and this one
    for (int ty = 0; ty < tilesHigh_; ++ty) {
        here.clear();
        const uint8_t* row = marks_.data() + size_t(ty) * size_t(tilesWide_);
        // Runs come left to right in both rows, so this index only moves forward.
        size_t a = 0;
        for (int tx = 0; tx < tilesWide_;) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < tilesWide_ && row[end]) ++end;
            const int x0 = tx * kTile, x1 = std::min(width_, end * kTile);
            const int y0 = ty * kTile, y1 = std::min(height_, (ty + 1) * kTile);
            while (a < above.size() && out[above[a]].x0 < x0) ++a;
            // Tiles 1 and 2 marked in rows 0 and 1 of a large view span x 32 to 96 twice: the
            // first rectangle grows to y 64 and no second one is added.
            if (a < above.size() && out[above[a]].x0 == x0 && out[above[a]].x1 == x1) {
                out[above[a]].y1 = y1;
                here.push_back(above[a]);
            } else {
                out.push_back(PixelRect{x0, y0, x1, y1});
                here.push_back(out.size() - 1);
            }
            tx = end;
        }
        // An unmarked row leaves this empty, so runs do not join across a gap.
        std::swap(above, here);
    }
    return out;
}

}  // namespace stage
