/*
 * Turns font requests into fontconfig queries and copies the answer into a FontFace. One helper
 * builds the pattern, runs the match and reads the character set of the result. Fontconfig answers
 * with its nearest font even for a name it does not know, so the Chinese and emoji lookups test
 * for a probe character before they accept a face, while a plain name takes what comes.
 */
#include "stage/render/fonts/fontconfig/FontconfigLookup.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>

namespace stage {

namespace {

constexpr uint32_t kCjkProbe = 0x4E2D;     // 中
constexpr uint32_t kEmojiProbe = 0x1F600;  // 😀

struct Match {
    FontFace face;
    bool emoji = false;
};

// An empty family or null lang leaves that part out of the pattern. The two substitutions must run
// before FcFontMatch, which expects a completed pattern.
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
            // The string belongs to the found pattern, so it is copied before FcPatternDestroy.
            m.face.path = reinterpret_cast<const char*>(file);
            int index = 0;
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            m.face.index = index;
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(found, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                m.face.chinese = FcCharSetHasChar(cs, kCjkProbe) && FcCharSetHasChar(cs, 'A');
                m.emoji = FcCharSetHasChar(cs, kEmojiProbe);
            }
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    return m;
}

}  // namespace

FontconfigLookup::FontconfigLookup() : ready_(FcInit()) {}

// FcFini only balances an FcInit that succeeded.
FontconfigLookup::~FontconfigLookup() {
    if (ready_) FcFini();
}

FontFace FontconfigLookup::match(const std::string& family) {
    return ready_ ? fcMatch(family, nullptr).face : FontFace();
}

FontFace FontconfigLookup::chinese() {
    if (!ready_) return {};
    Match m = fcMatch("WenQuanYi Micro Hei", "zh-cn");
    // The named font may be absent and another returned in its place; then the language alone
    // decides.
    if (!m.face.chinese) m = fcMatch("", "zh-cn");
    return m.face.chinese ? m.face : FontFace();
}

FontFace FontconfigLookup::emoji() {
    if (!ready_) return {};
    for (const char* family : {"Noto Color Emoji", "emoji"}) {
        Match m = fcMatch(family, nullptr);
        if (m.face.found() && m.emoji) return m.face;
    }
    return {};
}

}  // namespace stage
