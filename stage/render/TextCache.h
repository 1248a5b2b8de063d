#pragma once
// What the software renderer keeps about text from frame to frame, besides the shared glyph
// cache: the glyph size each text is drawn from (so that a text whose size is being animated is
// drawn from the glyphs it has instead of rasterised again every frame), and colour glyphs
// (emoji) stretched to their on-screen size. What frames stop using goes after a while.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stage {

struct GlyphBitmap;
struct TextRun;

class TextCache {
public:
    // A glyph size: pixel size and horizontal resolution (72: unstretched).
    struct TextSize {
        int px = 0;
        int hdpi = 72;
    };
    // How far a text may be stretched from the size it was drawn at, and how many frames a new
    // size must hold before the text is rasterised at it.
    static constexpr int kStretchPercent = 15;
    static constexpr int kSteadyFrames = 8;

    // The frame that uses what follows.
    void setFrame(uint64_t frame) { frame_ = frame; }

    // The glyph size a text is drawn from, once per text and frame: its on-screen size, except
    // while that keeps changing (a scale animation), when it stays at the size it was drawn at
    // (within kStretchPercent) until the new size has held for kSteadyFrames frames. A text
    // without a source is always drawn at the size asked for.
    TextSize rasterSize(const TextRun& run, int wantPx, int wantHdpi);

    // A colour glyph's ARGB pixels at its on-screen size (width x height): its own when it has
    // that size, else a copy stretched once and kept while frames use it. Null when it has none.
    const std::vector<uint32_t>* colorGlyphPixels(uint64_t key, const GlyphBitmap& g);

    // Ends a frame: what frames no longer use goes.
    void trim();
    void clear();
    // Bytes held in colour glyph copies.
    size_t bytes() const;

private:
    struct TextState {
        int fontId = -1;
        float fontSize = 0.f;
        TextSize size;   // drawn from
        TextSize last;   // asked for last frame
        int steady = 0;  // frames the asked size has held
        uint64_t lastFrame = 0;
    };
    struct ColorCopy {
        std::vector<uint32_t> pixels;  // ARGB, width x height of the glyph
        uint64_t lastFrame = 0;
    };

    uint64_t frame_ = 0;
    std::unordered_map<const void*, TextState> states_;    // by TextRun::source
    std::unordered_map<uint64_t, ColorCopy> colorGlyphs_;  // by glyph key
};

}  // namespace stage
