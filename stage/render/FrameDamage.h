#pragma once
// Where one frame's pixels can differ from the last one's, found from the two frames' draw lists
// on a grid of 32 x 32 view pixels: every tile that a differing command may change is drawn
// again. A text that only moved (upright, one opaque colour, same clip) is looked at closer, tile
// by tile of its glyphs' coverage: where its ink covers a tile wholly in both frames, or leaves it
// untouched in both, that tile draws the same either way, so a banner moving over a still
// background is drawn again only along the edges of its strokes.
#include <vector>

#include "stage/render/DrawList.h"

namespace stage {

class FrameDamage {
public:
    static constexpr int kTileShift = 5;  // tiles of 32 x 32 pixels

    // Rectangles (whole tiles, cut to the view) covering every pixel of a width x height view where
    // `now` may differ from `before`; none when nothing can.
    std::vector<PixelRect> between(const DrawList& before, const DrawList& now, int width, int height);
    // The commands that differed in the last between(), as DrawList::differences gave them.
    const std::vector<DrawList::Pair>& lastDifferences() const { return differences_; }

private:
    // Tile states of a text command's ink, over the tiles of `range`.
    enum : uint8_t { kNone = 0, kCovered = 1, kPartly = 2 };
    void mark(const PixelRect& r);
    bool markMovedText(const DrawList& before, const DrawCommand& was, const DrawList& now, const DrawCommand& is);
    bool inkTiles(const DrawList& list, const DrawCommand& c, const PixelRect& range, std::vector<uint8_t>& states);
    std::vector<PixelRect> rects() const;

    int width_ = 0, height_ = 0;
    int tilesWide_ = 0, tilesHigh_ = 0;
    std::vector<uint8_t> marks_;
    std::vector<uint8_t> was_, is_;  // ink tiles of a moved text, before and now
    std::vector<DrawList::Pair> differences_;
};

}  // namespace stage
