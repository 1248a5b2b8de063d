// FontLibrary: fonts found by name through the font lookup (preferring one that shows Chinese),
// the colour emoji font, and the font each character is drawn from.
#include "stage/render/Font.h"

#include "stage/base/EngineSlot.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"

#if !defined(__ANDROID__)
#include "stage/render/fonts/fontconfig/FontconfigLookup.h"
#endif
#include "stage/render/fonts/fontsxml/FontsXmlLookup.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <string>

namespace stage {

namespace {

TTF_Font* openFace(const std::string& path, int pixelSize, long index, int hdpi) {
    return static_cast<TTF_Font*>(FontLibrary::openFontFile(path, pixelSize, index, hdpi));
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// FontLibrary

FontLibrary& FontLibrary::instance() { return engineService<FontLibrary>("FontLibrary (the font library)"); }

FontLibrary::~FontLibrary() { clear(); }

FontLookup& FontLibrary::lookup() {
    if (!lookup_) {
#if defined(__ANDROID__)
        lookup_ = std::make_unique<FontsXmlLookup>("/system/fonts");  // a phone has no fontconfig
#else
        lookup_ = std::make_unique<FontconfigLookup>();
#endif
    }
    return *lookup_;
}

void FontLibrary::setLookup(std::unique_ptr<FontLookup> lookup) {
    lookup_ = std::move(lookup);
    // Names are looked up again; fonts already handed out keep their ids.
    byName_.clear();
    fallback_.clear();
    emojiResolved_ = false;
    emojiId_ = -1;
}

void FontLibrary::useFontsDirectory(const std::string& dir) { setLookup(std::make_unique<FontsXmlLookup>(dir)); }

int FontLibrary::resolve(const std::string& name) {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    Face face;
    if (fileLike(name)) {
        face.path = name;
    } else {
        const FontFace m = faceFor(lookup(), name);
        face.path = m.path;
        face.index = m.index;
    }
    int id = face.path.empty() ? -1 : addFace(face);
    byName_[name] = id;
    return id;
}

FontFace FontLibrary::faceFor(FontLookup& lookup, const std::string& family) {
    FontFace m = lookup.match(family);
    if (!m.chinese) {
        // Prefer a font that shows Chinese as well as Latin text.
        FontFace cjk = lookup.chinese();
        if (cjk.found() && cjk.chinese) m = cjk;
    }
    return m;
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
    if (f.probed || !ttfReady()) return f;
    f.probed = true;
    TTF_Font* a = openFace(f.path, 16, f.index, 72);
    TTF_Font* b = openFace(f.path, 64, f.index, 72);
    if (!a && !b) {  // said once; its text is not drawn, and the file is not opened again
        f.opens = false;
        const bool there = FileUtils::instance().isFileExist(f.path);
        logWarning("fonts", "%s %s; text in it is not drawn", f.path.c_str(),
                   there ? (std::string("is not a font that can be opened (") + TTF_GetError() + ")").c_str()
                         : "is not there");
    }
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
    FontFace m = lookup().emoji();
    if (m.found()) {
        Face face;
        face.path = m.path;
        face.index = m.index;
        emojiId_ = addFace(face);
        faces_[size_t(emojiId_)].color = true;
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

}  // namespace stage
