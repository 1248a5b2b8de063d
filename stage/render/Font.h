#pragma once
// Fonts by name and their glyphs. A font name is resolved through the font lookup (fonts/:
// fontconfig on a desktop, a fonts directory with its fonts.xml on a phone) to a font file; when
// the matched font cannot show Simplified Chinese, the lookup's Chinese face is used instead, so
// every label can show Latin and Chinese text. Characters a font lacks, and emoji, come from the
// lookup's colour emoji font when there is one: fontFor() picks it per character. That font is a bitmap font with one
// fixed size; its glyphs are scaled so that an emoji is one em tall.
//
// Layout uses metrics at the design size (FontLibrary::advance / metrics). Drawing uses glyph
// bitmaps rasterised at the on-screen pixel size (GlyphCache.h).
//
// Font.cpp finds fonts (through the lookup, with the Chinese and emoji fallbacks); FontMeasure.cpp
// opens them at pixel sizes and measures them.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/render/fonts/FontLookup.h"

namespace stage {

class Engine;

struct FontMetrics {
    float ascent = 0.f;    // above the baseline
    float descent = 0.f;   // below the baseline (positive)
    float lineSkip = 0.f;  // baseline to baseline
};

class FontLibrary {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static FontLibrary& instance();

    // Where names are looked up; until a host says otherwise fontconfig (on Android, the
    // system's /system/fonts). Names are looked up
    // again after a change; ids already handed out stay valid.
    void setLookup(std::unique_ptr<FontLookup> lookup);
    // A fonts directory with its fonts.xml (a phone's /system/fonts) instead of fontconfig.
    void useFontsDirectory(const std::string& dir);

    // A font id for a family name ("Arial", "Marker Felt", a file path ending in .ttf/.ttc/.otf);
    // -1 when no font at all is installed.
    int resolve(const std::string& name);
    // The face a family name resolves to through `lookup`: the family's own when it shows Chinese,
    // else a font that shows Chinese as well as Latin text, else the family's (not found: none).
    static FontFace faceFor(FontLookup& lookup, const std::string& family);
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

    // Opens a font file (a path, or an asset name) through FileUtils, so fonts among the assets
    // read from a zip as well; returned as an opaque TTF_Font pointer, null when it cannot be opened.
    static void* openFontFile(const std::string& path, int pixelSize, long index, int hdpi);

    void clear();  // closes every open font
    ~FontLibrary();

private:
    FontLibrary() = default;
    static bool ttfReady();  // SDL_ttf started
    struct Face {
        std::string path;
        long index = 0;
        bool probed = false;  // fixed / color known
        bool opens = true;    // false: the file is missing or not a font (found when probed)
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
    std::list<Open> open_;                        // most recently used first
    std::unordered_map<uint64_t, int> fallback_;  // (font, code point, style) -> font
    FontLookup& lookup();
    std::unique_ptr<FontLookup> lookup_;
    bool emojiResolved_ = false;
    int emojiId_ = -1;
};

}  // namespace stage
