#pragma once
// Glyphs rasterised for drawing: bitmaps at the on-screen pixel size, from a shared cache keyed by
// (font, pixel size, horizontal resolution, code point) that keeps what recent frames used and
// lets go of the rest beyond a byte budget. Fonts come from the FontLibrary.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stage {

class Engine;

// One rasterised glyph: 8-bit coverage, cropped to its ink. left/top place the bitmap relative
// to the pen position on the baseline (top is negative above the baseline, y down).
//
// A colour glyph has no coverage but ARGB pixels (straight alpha) of srcWidth x srcHeight, to be
// stretched over width x height on screen: an emoji font has one fixed size, so a glyph larger
// than that keeps the font's pixels (and the cache stays small) and is scaled when drawn.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;  // width * height
    std::vector<uint32_t> argb;     // colour glyphs: srcWidth * srcHeight
    int srcWidth = 0;
    int srcHeight = 0;
    bool isColor() const { return !argb.empty(); }
    // Per row, runs of full (255) and partial coverage; empty pixels are left out (PixelRuns.h).
    std::vector<uint32_t> runs;
    std::vector<uint32_t> rowStart;
    // A coarse map for drawing the glyph turned: per tile of 16 x 16 pixels (tilesWide() tiles a
    // row), kTileEmpty (no ink), kTileFull (every pixel 255) or kTileMixed.
    static constexpr int kTileShift = 4;
    static constexpr uint8_t kTileEmpty = 0, kTileMixed = 1, kTileFull = 3;
    std::vector<uint8_t> tiles;
    int tilesWide() const { return (width + (1 << kTileShift) - 1) >> kTileShift; }
    uint64_t lastFrame = 0;
    size_t byteSize() const {
        return sizeof(GlyphBitmap) + coverage.capacity() + tiles.capacity() +
               (argb.capacity() + runs.capacity() + rowStart.capacity()) * sizeof(uint32_t);
    }
};

class GlyphCache {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static GlyphCache& instance();

    // Null when the font cannot be opened. The pointer stays valid until endFrame().
    const GlyphBitmap* glyph(int fontId, int pixelSize, int hdpi, uint32_t codepoint);
    static uint64_t key(int fontId, int pixelSize, int hdpi, uint32_t codepoint);

    // Ends a frame: while over the byte budget, glyphs not used in this frame go, oldest first.
    void endFrame();
    uint64_t frame() const { return frame_; }
    void setBudgetBytes(size_t bytes) { budget_ = bytes; }
    size_t budgetBytes() const { return budget_; }
    size_t bytes() const { return bytes_; }
    size_t count() const { return glyphs_.size(); }
    // Glyphs rasterised so far (cache misses), for benchmarks and tests.
    uint64_t rasterisedCount() const { return rasterised_; }
    void clear();

private:
    GlyphCache() = default;
    static GlyphBitmap colorGlyph(void* ttfFont, int fixedHeight, int pixelSize, int hdpi, uint32_t codepoint);
    std::unordered_map<uint64_t, GlyphBitmap> glyphs_;
    size_t bytes_ = 0;
    size_t budget_ = 4u << 20;
    uint64_t frame_ = 1;
    uint64_t rasterised_ = 0;
};

}  // namespace stage
