#include "stage/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

#include "stage/render/PixelRuns.h"

namespace stage {

namespace {

constexpr size_t kMaxOpenFonts = 12;
constexpr uint32_t kCjkProbe = 0x4E2D;    // 中
constexpr uint32_t kEmojiProbe = 0x1F600;  // 😀

bool ensureTtf() {
    static bool ok = (TTF_WasInit() || TTF_Init() == 0);
    return ok;
}

bool fileLike(const std::string& name) {
    auto ends = [&](const char* suf) {
        size_t n = std::char_traits<char>::length(suf);
        if (name.size() < n) return false;
        std::string tail = name.substr(name.size() - n);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return tail == suf;
    };
    return ends(".ttf") || ends(".ttc") || ends(".otf");
}

struct Match {
    std::string file;
    int index = 0;
    bool cjk = false;
    bool emoji = false;
    bool found = false;
};

Match fcMatch(const std::string& family, const char* lang) {
    Match m;
    FcConfig* cfg = FcConfigGetCurrent();
    if (!cfg) return m;
    FcPattern* pat = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* found = FcFontMatch(cfg, pat, &res);
    if (found) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            m.file = reinterpret_cast<const char*>(file);
            m.found = true;
            FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(found, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                m.cjk = FcCharSetHasChar(cs, kCjkProbe) && FcCharSetHasChar(cs, 'A');
                m.emoji = FcCharSetHasChar(cs, kEmojiProbe);
            }
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FontLibrary

FontLibrary& FontLibrary::instance() {
    static FontLibrary lib;
    return lib;
}

FontLibrary::~FontLibrary() {
    clear();
    if (fcStarted_) FcFini();
}

int FontLibrary::resolve(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    if (!fcStarted_) fcStarted_ = FcInit();
    const bool fcReady = fcStarted_;
    Face face;
    if (fileLike(name)) {
        face.path = name;
    } else if (fcReady) {
        Match m = fcMatch(name, nullptr);
        if (!m.found || !m.cjk) {
            // Prefer a font that shows Chinese as well as Latin text.
            Match cjk = fcMatch("WenQuanYi Micro Hei", "zh-cn");
            if (!cjk.found || !cjk.cjk) cjk = fcMatch("", "zh-cn");
            if (cjk.found && cjk.cjk) m = cjk;
        }
        if (m.found) {
            face.path = m.file;
            face.index = m.index;
        }
    }
    int id = face.path.empty() ? -1 : addFace(face);
    byName_[name] = id;
    return id;
}

int FontLibrary::addFace(const Face& face) {
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].path == face.path && faces_[i].index == face.index) return int(i);
    faces_.push_back(face);
    return int(faces_.size() - 1);
}

// Whether the face has one fixed size, found by opening it at two sizes; colour when it is the
// emoji font.
FontLibrary::Face& FontLibrary::probe(int fontId) {
    Face& f = faces_[size_t(fontId)];
    if (f.probed || !ensureTtf()) return f;
    f.probed = true;
    TTF_Font* a = TTF_OpenFontIndex(f.path.c_str(), 16, f.index);
    TTF_Font* b = TTF_OpenFontIndex(f.path.c_str(), 64, f.index);
    if (a && b && TTF_FontHeight(a) == TTF_FontHeight(b) && TTF_FontHeight(a) > 0) f.fixedHeight = TTF_FontHeight(a);
    if (a) TTF_CloseFont(a);
    if (b) TTF_CloseFont(b);
    return f;
}

int FontLibrary::fixedHeight(int fontId) const {
    if (fontId < 0 || size_t(fontId) >= faces_.size()) return 0;
    return const_cast<FontLibrary*>(this)->probe(fontId).fixedHeight;
}

bool FontLibrary::isColor(int fontId) const {
    return fontId >= 0 && size_t(fontId) < faces_.size() && faces_[size_t(fontId)].color;
}

int FontLibrary::emojiFont() {
    if (emojiResolved_) return emojiId_;
    emojiResolved_ = true;
    if (!fcStarted_) fcStarted_ = FcInit();
    if (!fcStarted_) return -1;
    for (const char* family : {"Noto Color Emoji", "emoji"}) {
        Match m = fcMatch(family, nullptr);
        if (!m.found || !m.emoji) continue;
        Face face;
        face.path = m.file;
        face.index = m.index;
        emojiId_ = addFace(face);
        faces_[size_t(emojiId_)].color = true;
        break;
    }
    return emojiId_;
}

bool FontLibrary::isEmoji(uint32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF);
}

bool FontLibrary::isInvisible(uint32_t cp) {
    return (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xE0000 && cp <= 0xE007F);
}

bool FontLibrary::provides(int fontId, uint32_t cp) {
    auto* font = static_cast<TTF_Font*>(rasterFont(fontId, 32));
    return font && TTF_GlyphIsProvided32(font, cp) != 0;
}

int FontLibrary::fontFor(int fontId, uint32_t cp, bool emojiStyle) {
    if (fontId < 0 || size_t(fontId) >= faces_.size() || cp < 0x2000) return fontId;
    const uint64_t key = (uint64_t(uint32_t(fontId)) << 32) | (uint64_t(emojiStyle) << 31) | cp;
    auto it = fallback_.find(key);
    if (it != fallback_.end()) return it->second;
    int chosen = fontId;
    const int emoji = emojiFont();
    if (emoji >= 0 && emoji != fontId && provides(emoji, cp)) {
        // Pictographs of the emoji planes always in colour; symbols of the older blocks (a heart,
        // a sun) in colour when asked for, or when the font has none of its own.
        const bool preferEmoji = emojiStyle || cp >= 0x1F000;
        if (preferEmoji || !provides(fontId, cp)) chosen = emoji;
    }
    fallback_.emplace(key, chosen);
    return chosen;
}

const std::string& FontLibrary::pathOf(int fontId) const {
    static const std::string none;
    return (fontId >= 0 && size_t(fontId) < faces_.size()) ? faces_[size_t(fontId)].path : none;
}

void* FontLibrary::rasterFont(int fontId, int pixelSize, int hdpi) {
    if (fontId < 0 || size_t(fontId) >= faces_.size() || pixelSize <= 0 || !ensureTtf()) return nullptr;
    hdpi = std::clamp(hdpi, 8, 1024);
    if (int fixed = probe(fontId).fixedHeight) {  // one size only: scaled when drawn
        pixelSize = fixed;
        hdpi = 72;
    }
    uint64_t key = (uint64_t(fontId) << 40) | (uint64_t(hdpi) << 24) | uint64_t(pixelSize);
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->key == key) {
            open_.splice(open_.begin(), open_, it);
            return it->font;
        }
    }
    const Face& f = faces_[size_t(fontId)];
    TTF_Font* font = TTF_OpenFontIndexDPI(f.path.c_str(), pixelSize, f.index, unsigned(hdpi), 72u);
    if (!font) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    open_.push_front({key, font});
    while (open_.size() > kMaxOpenFonts) {
        TTF_CloseFont(static_cast<TTF_Font*>(open_.back().font));
        open_.pop_back();
    }
    return font;
}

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
            m.m.descent = float(-TTF_FontDescent(font));
            m.m.lineSkip = float(TTF_FontLineSkip(font));
        }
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
    metrics(fontId, size);  // makes the entry
    auto& m = measures_[(uint64_t(uint32_t(fontId)) << 32) | uint32_t(isz)];  // made by metrics()
    auto it = m.advances.find(codepoint);
    if (it == m.advances.end()) {
        float adv = 0.f;
        if (auto* font = static_cast<TTF_Font*>(rasterFont(fontId, isz))) {
            int minx, maxx, miny, maxy, a = 0;
            if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &a) == 0) adv = float(a);
        }
        it = m.advances.emplace(codepoint, adv).first;
    }
    return it->second * scale;
}

void FontLibrary::clear() {
    for (auto& o : open_) TTF_CloseFont(static_cast<TTF_Font*>(o.font));
    open_.clear();
    measures_.clear();
}

// ---------------------------------------------------------------------------------------------
// GlyphCache

GlyphCache& GlyphCache::instance() {
    static GlyphCache cache;
    return cache;
}

uint64_t GlyphCache::key(int fontId, int pixelSize, int hdpi, uint32_t codepoint) {
    return (uint64_t(uint32_t(fontId) & 0xFF) << 56) | (uint64_t(uint32_t(hdpi) & 0x3FF) << 46) |
           (uint64_t(uint32_t(pixelSize) & 0x1FFFFF) << 25) | (uint64_t(codepoint) & 0x1FFFFFF);
}

namespace {

// Area average of an ARGB picture (straight alpha) onto a smaller one, colours weighted by alpha.
std::vector<uint32_t> shrink(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out(size_t(dw) * dh, 0);
    for (int y = 0; y < dh; ++y) {
        const int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            const int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) {
                    const uint32_t p = src[size_t(yy) * sw + xx];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                    ++n;
                }
            if (a == 0) continue;
            out[size_t(y) * dw + x] = (uint32_t((a + n / 2) / n) << 24) | (uint32_t(r / a) << 16) |
                                      (uint32_t(g / a) << 8) | uint32_t(b / a);
        }
    }
    return out;
}

}  // namespace

// A colour glyph of a fixed-size font: the font's pixels cropped to their ink, reduced to the
// on-screen size when that is smaller, kept as they are when it is larger (scaled when drawn).
GlyphBitmap GlyphCache::colorGlyph(void* ttf, int fixedHeight, int pixelSize, int hdpi, uint32_t codepoint) {
    auto* font = static_cast<TTF_Font*>(ttf);
    GlyphBitmap g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &adv) != 0 || maxx <= minx || maxy <= miny)
        return g;
    SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    if (!raw) return g;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return g;
    SDL_LockSurface(s);
    auto px = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
    };
    int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (px(x, y) >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 >= x0 && y1 >= y0) {
        const int cw = x1 - x0 + 1, ch = y1 - y0 + 1;
        std::vector<uint32_t> crop(size_t(cw) * ch);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) crop[size_t(y) * cw + x] = px(x0 + x, y0 + y);
        const float base = float(fixedHeight > 0 ? fixedHeight : std::max(1, TTF_FontHeight(font)));
        const float sy = float(pixelSize) / base, sx = sy * float(hdpi) / 72.f;
        const int penX = minx < 0 ? -minx : 0;
        const int baseY = std::max(TTF_FontAscent(font), maxy);
        g.width = std::max(1, int(std::lround(float(cw) * sx)));
        g.height = std::max(1, int(std::lround(float(ch) * sy)));
        g.left = int(std::lround(float(x0 - penX) * sx));
        g.top = int(std::lround(float(y0 - baseY) * sy));
        if (g.width < cw || g.height < ch) {
            const int dw = std::min(cw, g.width), dh = std::min(ch, g.height);
            g.argb = shrink(crop, cw, ch, dw, dh);
            g.srcWidth = dw;
            g.srcHeight = dh;
        } else {
            g.argb = std::move(crop);
            g.srcWidth = cw;
            g.srcHeight = ch;
        }
        if (g.width >= (1 << 15) || g.height >= (1 << 15)) g = GlyphBitmap{};
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
}

const GlyphBitmap* GlyphCache::glyph(int fontId, int pixelSize, int hdpi, uint32_t codepoint) {
    uint64_t k = key(fontId, pixelSize, hdpi, codepoint);
    auto it = glyphs_.find(k);
    if (it != glyphs_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    auto* font = static_cast<TTF_Font*>(FontLibrary::instance().rasterFont(fontId, pixelSize, hdpi));
    if (!font) return nullptr;
    ++rasterised_;
    if (FontLibrary::instance().isColor(fontId)) {
        GlyphBitmap g = colorGlyph(font, FontLibrary::instance().fixedHeight(fontId), pixelSize, hdpi, codepoint);
        g.lastFrame = frame_;
        bytes_ += g.byteSize();
        return &(glyphs_[k] = std::move(g));
    }
    GlyphBitmap g;
    g.lastFrame = frame_;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    bool hasMetrics = TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &adv) == 0;
    SDL_Surface* s = (hasMetrics && maxx > minx && maxy > miny)
                         ? TTF_RenderGlyph32_Shaded(font, codepoint, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255})
                         : nullptr;
    if (s && s->format->BytesPerPixel == 1 && s->format->palette) {
        SDL_LockSurface(s);
        const SDL_Color* pal = s->format->palette->colors;
        int npal = s->format->palette->ncolors;
        auto cov = [&](int x, int y) -> uint8_t {
            uint8_t idx = static_cast<const uint8_t*>(s->pixels)[size_t(y) * s->pitch + x];
            return idx < npal ? pal[idx].r : 0;
        };
        int x0 = s->w, x1 = -1, y0 = s->h, y1 = -1;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (cov(x, y)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0 && y1 >= y0) {
            g.width = x1 - x0 + 1;
            g.height = y1 - y0 + 1;
            g.coverage.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) g.coverage[size_t(y) * g.width + x] = cov(x0 + x, y0 + y);
            // The single-glyph surface puts the pen at x = max(0, -minx) and the baseline at the
            // font's ascent (lower when the glyph rises above it).
            int penX = minx < 0 ? -minx : 0;
            int baseY = std::max(TTF_FontAscent(font), maxy);
            g.left = x0 - penX;
            g.top = y0 - baseY;
            encodeRuns(g.coverage.data(), size_t(g.width), g.width, g.height, g.runs, g.rowStart);
            g.runs.shrink_to_fit();
            // Tiles: ink anywhere / 255 everywhere (a tile cut by the bitmap's edge is never full).
            const int shift = GlyphBitmap::kTileShift, tw = g.tilesWide();
            const int th = (g.height + (1 << shift) - 1) >> shift;
            std::vector<uint8_t> inked(size_t(tw) * th, 0), full(size_t(tw) * th, 1);
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    const size_t t = size_t(y >> shift) * tw + size_t(x >> shift);
                    const uint8_t c = g.coverage[size_t(y) * g.width + x];
                    inked[t] |= c != 0;
                    full[t] &= c == 255;
                }
            g.tiles.assign(inked.size(), GlyphBitmap::kTileEmpty);
            for (int ty = 0; ty < th; ++ty)
                for (int tx = 0; tx < tw; ++tx) {
                    const size_t t = size_t(ty) * tw + size_t(tx);
                    const bool whole = ((tx + 1) << shift) <= g.width && ((ty + 1) << shift) <= g.height;
                    if (inked[t]) g.tiles[t] = full[t] && whole ? GlyphBitmap::kTileFull : GlyphBitmap::kTileMixed;
                }
        }
        SDL_UnlockSurface(s);
    }
    if (s) SDL_FreeSurface(s);
    if (g.width >= kMaxRunWidth) g = GlyphBitmap{};  // beyond what runs can describe
    bytes_ += g.byteSize();
    return &(glyphs_[k] = std::move(g));
}

void GlyphCache::endFrame() {
    evicted_.clear();
    if (bytes_ > budget_) {
        std::vector<std::pair<uint64_t, uint64_t>> old;  // (last frame, key)
        for (auto& kv : glyphs_)
            if (kv.second.lastFrame < frame_) old.emplace_back(kv.second.lastFrame, kv.first);
        std::sort(old.begin(), old.end());
        for (auto& o : old) {
            if (bytes_ <= budget_) break;
            auto it = glyphs_.find(o.second);
            bytes_ -= it->second.byteSize();
            glyphs_.erase(it);
            evicted_.push_back(o.second);
        }
    }
    ++frame_;
}

void GlyphCache::clear() {
    for (auto& kv : glyphs_) evicted_.push_back(kv.first);
    glyphs_.clear();
    bytes_ = 0;
}

}  // namespace stage
