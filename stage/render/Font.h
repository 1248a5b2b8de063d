#pragma once
// Fonts by name and their glyphs. A font name is resolved through fontconfig to a font file; when
// the matched font cannot show Simplified Chinese, a font that can (WenQuanYi Micro Hei) is used
// instead, so every label can show Latin and Chinese text.
//
// Layout uses metrics at the design size (FontLibrary::advance / metrics). Drawing uses glyph
// bitmaps rasterised at the on-screen pixel size, from a shared cache keyed by (font, pixel size,
// code point) that keeps what recent frames used and lets go of the rest beyond a byte budget.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace stage {

struct FontMetrics {
    float ascent = 0.f;    // above the baseline
    float descent = 0.f;   // below the baseline (positive)
    float lineSkip = 0.f;  // baseline to baseline
};

class FontLibrary {
public:
    static FontLibrary& instance();

    // A font id for a family name ("Arial", "Marker Felt", a file path ending in .ttf/.ttc/.otf);
    // -1 when no font at all is installed.
    int resolve(const std::string& name);
    const std::string& pathOf(int fontId) const;

    // At a design size (the size of the em in design units).
    FontMetrics metrics(int fontId, float size);
    float advance(int fontId, float size, uint32_t codepoint);

    // Backend use: the rasterising font for a pixel size; hdpi stretches glyphs horizontally
    // (72 = unstretched). Returned as an opaque pointer to keep SDL_ttf out of this header.
    void* rasterFont(int fontId, int pixelSize, int hdpi = 72);

    void clear();  // closes every open font
    ~FontLibrary();

private:
    FontLibrary() = default;
    struct Face {
        std::string path;
        long index = 0;
    };
    struct Measure {  // metrics at one integer size
        FontMetrics m;
        std::unordered_map<uint32_t, float> advances;
    };
    struct Open {
        uint64_t key;
        void* font;
    };
    std::unordered_map<std::string, int> byName_;
    std::vector<Face> faces_;
    std::unordered_map<uint64_t, Measure> measures_;
    std::list<Open> open_;  // most recently used first
    bool fcStarted_ = false;
};

// One rasterised glyph: 8-bit coverage, cropped to its ink. left/top place the bitmap relative
// to the pen position on the baseline (top is negative above the baseline, y down).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;  // width * height
    // Per row, runs of full (255) and partial coverage; empty pixels are left out. Packed as
    // x0 | x1 << 15 | partial << 30; row y has runs[rowStart[y] .. rowStart[y + 1]).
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
               (runs.capacity() + rowStart.capacity()) * sizeof(uint32_t);
    }
};

class GlyphCache {
public:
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
    // Backends that keep their own per-glyph copies are told which keys went.
    const std::vector<uint64_t>& evictedLastFrame() const { return evicted_; }
    void clear();

private:
    GlyphCache() = default;
    std::unordered_map<uint64_t, GlyphBitmap> glyphs_;
    size_t bytes_ = 0;
    size_t budget_ = 4u << 20;
    uint64_t frame_ = 1;
    uint64_t rasterised_ = 0;
    std::vector<uint64_t> evicted_;
};

// UTF-8 helpers: decoding never reads past the end; a broken sequence yields U+FFFD for one byte.
std::vector<uint32_t> utf8Decode(const std::string& s);
size_t utf8Length(const std::string& s);
// Byte length of the first `codepoints` code points.
size_t utf8PrefixBytes(const std::string& s, size_t codepoints);
// Appends one code point; a surrogate half or a value beyond U+10FFFF appends U+FFFD.
void utf8Append(std::string& out, uint32_t cp);
// The text with each broken byte replaced by U+FFFD (what utf8Decode reads it as); valid UTF-8
// comes back unchanged.
std::string utf8Repair(const std::string& s);

}  // namespace stage
