// FontLibrary: fonts opened at pixel sizes (a few at a time, most recently used kept) and their
// metrics and advances at design sizes.
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Font.h"

namespace stage {

namespace {

// Bounds the fonts kept open across all faces, sizes and stretches together.
constexpr size_t kMaxOpenFonts = 12;

TTF_Font* openFace(const std::string& path, int pixelSize, long index, int hdpi) {
    return static_cast<TTF_Font*>(FontLibrary::openFontFile(path, pixelSize, index, hdpi));
}

}  // namespace

// The 1 hands the stream to SDL_ttf, which closes it with the font or when opening fails. At 72
// dpi a point is a pixel, so pixelSize can be passed as the point size; hdpi changes the width
// only, 144 doubling it.
void* FontLibrary::openFontFile(const std::string& path, int pixelSize, long index, int hdpi) {
    SDL_RWops* stream = FileUtils::instance().openStream(path);
    if (!stream) return nullptr;
    return TTF_OpenFontIndexDPIRW(stream, 1, pixelSize, index, unsigned(hdpi), 72u);
}

// Tried once per process: the static keeps the first result, failure included.
bool FontLibrary::ttfReady() {
    static bool ok = (TTF_WasInit() || TTF_Init() == 0);
    return ok;
}

// The returned font stays owned by open_. Callers must not close it or keep it, as later calls for
// other sizes can evict it and clear() closes it.
void* FontLibrary::rasterFont(int fontId, int pixelSize, int hdpi) {
    if (fontId < 0 || size_t(fontId) >= faces_.size() || pixelSize <= 0 || !ttfReady()) return nullptr;
    hdpi = std::clamp(hdpi, 8, 1024);
    // probe() also fills in fixedHeight, which the next step reads, so it has to come first.
    if (!probe(fontId).opens) return nullptr;
    if (int fixed = faces_[size_t(fontId)].fixedHeight) {  // one size only: scaled when drawn
        pixelSize = fixed;
        hdpi = 72;
    }
    // The clamp keeps hdpi within 11 bits, so from bit 24 it stays below the font id at bit 40.
    // This is computed after the fixed-size override, so all requests for a bitmap font share one
    // entry.
    uint64_t key = (uint64_t(fontId) << 40) | (uint64_t(hdpi) << 24) | uint64_t(pixelSize);
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->key == key) {
            // Moves the entry to the front without copying it, which keeps the list in order of
            // use.
            open_.splice(open_.begin(), open_, it);
            return it->font;
        }
    }
    const Face& f = faces_[size_t(fontId)];
    TTF_Font* font = openFace(f.path, pixelSize, f.index, hdpi);
    if (!font) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_.push_front({key, font});
    // The font just opened is at the front, so the one closed is the least recently used.
    while (open_.size() > kMaxOpenFonts) {
        TTF_CloseFont(static_cast<TTF_Font*>(open_.back().font));
        open_.pop_back();
    }
    return font;
}

// Measures at a whole pixel size and scales the result: 17.6 is measured at 18 and multiplied by
// 17.6/18. A size of zero or less gives zeros.
FontMetrics FontLibrary::metrics(int fontId, float size) {
    int isz = std::max(1, int(std::lround(size)));
    const int fixed = fixedHeight(fontId);
    if (fixed) isz = fixed;  // measured at its one size, scaled to an em of `size`
    float scale = size > 0.f ? size / float(isz) : 0.f;
    uint64_t key = (uint64_t(uint32_t(fontId)) << 32) | uint32_t(isz);
    auto it = measures_.find(key);
    if (it == measures_.end()) {
        Measure m;
        if (auto* font = static_cast<TTF_Font*>(rasterFont(fontId, isz))) {
            m.m.ascent = float(TTF_FontAscent(font));
            // SDL_ttf gives the descent as a negative number; FontMetrics holds it positive.
            m.m.descent = float(-TTF_FontDescent(font));
            m.m.lineSkip = float(TTF_FontLineSkip(font));
        }
        // Stored even when the font did not open, so its zeros are returned until clear().
        it = measures_.emplace(key, std::move(m)).first;
    }
    FontMetrics r = it->second.m;
    r.ascent *= scale;
    r.descent *= scale;
    r.lineSkip *= scale;
    return r;
}

float FontLibrary::advance(int fontId, float size, uint32_t codepoint) {
    int isz = std::max(1, int(std::lround(size)));
    const int fixed = fixedHeight(fontId);
    if (fixed) isz = fixed;
    float scale = size > 0.f ? size / float(isz) : 0.f;
    // Must run before the lookup below: operator[] would otherwise create an entry with zero
    // metrics, which metrics() would later take as measured.
    metrics(fontId, size);                                                    // makes the entry
    auto& m = measures_[(uint64_t(uint32_t(fontId)) << 32) | uint32_t(isz)];  // made by metrics()
    auto it = m.advances.find(codepoint);
    if (it == m.advances.end()) {
        float adv = 0.f;
        if (auto* font = static_cast<TTF_Font*>(rasterFont(fontId, isz))) {
            int minx, maxx, miny, maxy, a = 0;
            if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &a) == 0) adv = float(a);
        }
        // Cached unscaled, so design sizes that round to the same pixel size share it. A glyph
        // that cannot be measured is kept as 0.
        it = m.advances.emplace(codepoint, adv).first;
    }
    return it->second * scale;
}

// Faces and their ids stay, so fonts are reopened and measured again on demand.
void FontLibrary::clear() {
    for (auto& o : open_) TTF_CloseFont(static_cast<TTF_Font*>(o.font));
    open_.clear();
    measures_.clear();
}

}  // namespace stage
