#pragma once
// Fonts by name and their glyphs. A font name is resolved through fontconfig to a font file; when
// the matched font cannot show Simplified Chinese, a font that can (WenQuanYi Micro Hei) is used
// instead, so every label can show Latin and Chinese text. Characters a font lacks, and emoji,
// come from a colour emoji font (Noto Color Emoji) when one is installed: fontFor() picks it per
// character. That font is a bitmap font with one fixed size; its glyphs are scaled so that an
// emoji is one em tall.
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

    // The font that shows a character: fontId when it has it (unless the character asks for
    // emoji style, U+FE0F after it, and the emoji font has it), else the emoji font when that
    // has it, else fontId (which draws its missing-glyph box).
    int fontFor(int fontId, uint32_t codepoint, bool emojiStyle);
    // The colour emoji font, -1 when none is installed.
    int emojiFont();
    // Fonts with colour glyphs draw them in their own colours.
    bool isColor(int fontId) const;
    // Bitmap fonts of one size: the strike's height in pixels (its em), 0 for scalable fonts.
    int fixedHeight(int fontId) const;
    // Pictographs that sit in a line like a Chinese character (a line may break around them).
    static bool isEmoji(uint32_t codepoint);
    // Joiners and variation selectors: no glyph, no advance.
    static bool isInvisible(uint32_t codepoint);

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
        bool probed = false;  // fixed / color known
        int fixedHeight = 0;
        bool color = false;
    };
    Face& probe(int fontId);
    bool provides(int fontId, uint32_t codepoint);
    int addFace(const Face& face);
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
    std::unordered_map<uint64_t, int> fallback_;  // (font, code point, style) -> font
    bool fcStarted_ = false;
    bool emojiResolved_ = false;
    int emojiId_ = -1;
};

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
    static GlyphBitmap colorGlyph(void* ttfFont, int fixedHeight, int pixelSize, int hdpi, uint32_t codepoint);
    std::unordered_map<uint64_t, GlyphBitmap> glyphs_;
    size_t bytes_ = 0;
    size_t budget_ = 4u << 20;
    uint64_t frame_ = 1;
    uint64_t rasterised_ = 0;
    std::vector<uint64_t> evicted_;
};

}  // namespace stage
