#include "stage/node/LabelLayout.h"

#include <algorithm>
#include <cstdint>

#include "stage/base/Utf8.h"
#include "stage/render/Font.h"

namespace stage {

namespace {

bool isSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

// Chinese line rules: closing punctuation never starts a line and opening punctuation never ends
// one, so a break is not taken between them and the character they belong to.
bool closesText(uint32_t cp) {
    static constexpr char32_t kClosing[] = U"，。、；：？！）》」』】〕〉”’…・．］｝";
    for (char32_t c : kClosing)
        if (c != 0 && c == cp) return true;
    return false;
}
bool opensText(uint32_t cp) {
    static constexpr char32_t kOpening[] = U"（《「『【〔〈“‘［｛";
    for (char32_t c : kOpening)
        if (c != 0 && c == cp) return true;
    return false;
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF) ||
           FontLibrary::isEmoji(cp);
}

constexpr uint32_t kEllipsis = 0x2026;  // …

struct Line {
    size_t begin, end;  // code point range (a wrapped line without the spaces where it broke)
    float width;
    bool ellipsis = false;  // the text was cut here: an ellipsis follows
};

}  // namespace

void LabelLayout::layOut(const std::string& text, const LabelLayoutStyle& style) {
    glyphs.clear();
    auto& fonts = FontLibrary::instance();
    const int fontId = style.fontId;
    const float size = std::max(0.f, style.fontSize);
    const bool canMeasure = fontId >= 0 && size > 0.f;
    FontMetrics m = canMeasure ? fonts.metrics(fontId, size) : FontMetrics{};
    ascent = m.ascent;
    descent = m.descent;
    lineSkip = m.lineSkip;

    std::vector<uint32_t> cps = utf8Decode(text);
    if (style.singleLine) {
        // One line: a break (CR LF, LF or CR) reads as one space.
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] == '\r')
                cps[i] = (i + 1 < cps.size() && cps[i + 1] == '\n') ? 0x200B : ' ';
            else if (cps[i] == '\n')
                cps[i] = ' ';
        }
    }
    // Each character's font (the label's, or a fallback that has it) and advance.
    std::vector<int> font(cps.size(), fontId);
    std::vector<float> adv(cps.size(), 0.f);
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        if (cp == '\n' || cp == '\r' || !canMeasure || FontLibrary::isInvisible(cp)) continue;
        const bool emojiStyle = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
        font[i] = fonts.fontFor(fontId, cp, emojiStyle);
        adv[i] = fonts.advance(font[i], size, cp);
    }

    // Break into lines: at every line break, and when wrapping, before a word that would pass the
    // width (at spaces for Latin text, between any two characters of Chinese text). The spaces
    // where a line wraps take no room; every other space does.
    const float maxW = style.dimensions.width;
    std::vector<Line> lines;
    size_t start = 0;
    auto widthOf = [&](size_t b, size_t e) {
        float w = 0.f;
        for (size_t k = b; k < e; ++k) w += adv[k];
        return w;
    };
    auto pushLine = [&](size_t b, size_t e, bool wrapped) {
        size_t kept = e;
        if (wrapped)
            while (kept > b && isSpace(cps[kept - 1])) --kept;
        lines.push_back({b, kept, widthOf(b, kept)});
    };
    if (!cps.empty()) {
        float width = 0.f;
        size_t lastBreak = SIZE_MAX;  // a line may end before this index
        for (size_t i = 0; i <= cps.size(); ++i) {
            if (i == cps.size()) {
                pushLine(start, i, false);
                break;
            }
            uint32_t cp = cps[i];
            if (cp == '\n') {
                pushLine(start, i, false);
                start = i + 1;
                width = 0.f;
                lastBreak = SIZE_MAX;
                continue;
            }
            if (cp == '\r') continue;
            if (i > start && (isSpace(cps[i - 1]) || breaksAnywhere(cp) || breaksAnywhere(cps[i - 1])) &&
                !isSpace(cp) && !FontLibrary::isInvisible(cp))
                if (!closesText(cp) && !opensText(cps[i - 1])) lastBreak = i;
            if (maxW > 0.f && !isSpace(cp) && adv[i] > 0.f && i > start && width + adv[i] > maxW + 0.01f) {
                size_t at = (lastBreak != SIZE_MAX && lastBreak > start) ? lastBreak : i;
                pushLine(start, at, true);
                start = at;
                while (start < i && isSpace(cps[start])) ++start;
                width = widthOf(start, i);
                lastBreak = SIZE_MAX;
            }
            width += adv[i];
        }
    }
    lineCount = lines.size();

    // A fixed height with an ellipsis: the lines that fit whole, the last one ending in "…".
    float ellipsisAdv = 0.f;
    int ellipsisFont = fontId;
    if (style.ellipsis && style.dimensions.height > 0.f && m.lineSkip > 0.f &&
        float(lines.size()) * m.lineSkip > style.dimensions.height + 0.01f) {
        size_t keep = std::max<size_t>(1, size_t((style.dimensions.height + 0.01f) / m.lineSkip));
        lines.resize(keep);
        ellipsisFont = fonts.fontFor(fontId, kEllipsis, false);
        ellipsisAdv = fonts.advance(ellipsisFont, size, kEllipsis);
        Line& last = lines.back();
        auto trim = [&] {
            while (last.end > last.begin && (isSpace(cps[last.end - 1]) || FontLibrary::isInvisible(cps[last.end - 1])))
                --last.end;
        };
        trim();
        while (maxW > 0.f && last.end > last.begin && widthOf(last.begin, last.end) + ellipsisAdv > maxW + 0.01f) {
            --last.end;
            trim();
        }
        last.width = widthOf(last.begin, last.end) + ellipsisAdv;
        last.ellipsis = true;
    }
    shownLineCount = lines.size();

    float textW = 0.f;
    for (auto& l : lines) textW = std::max(textW, l.width);
    const float textH = float(lines.size()) * m.lineSkip;
    const Size content(style.dimensions.width > 0.f ? style.dimensions.width : textW,
                       style.dimensions.height > 0.f ? style.dimensions.height : textH);
    contentSize = content;

    float top = content.height;  // y of the text block's top edge (y up)
    if (style.vAlign == TextVAlignment::CENTER)
        top = (content.height + textH) * 0.5f;
    else if (style.vAlign == TextVAlignment::BOTTOM)
        top = textH;

    auto lineX = [&](float width) {
        if (style.hAlign == TextHAlignment::CENTER) return (content.width - width) * 0.5f;
        if (style.hAlign == TextHAlignment::RIGHT) return content.width - width;
        return 0.f;
    };
    endPosition = Vec2(lineX(0.f), top - m.ascent);
    glyphs.reserve(cps.size() + 1);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = lineX(l.width);
        float baseline = top - m.ascent - float(li) * m.lineSkip;
        for (size_t k = l.begin; k < l.end; ++k) {
            const uint32_t cp = cps[k];
            if (!isSpace(cp) && cp != '\r' && !FontLibrary::isInvisible(cp))
                glyphs.push_back({cp, x, baseline, adv[k], font[k] == fontId ? -1 : font[k]});
            x += adv[k];
        }
        if (l.ellipsis) {
            glyphs.push_back({kEllipsis, x, baseline, ellipsisAdv, ellipsisFont == fontId ? -1 : ellipsisFont});
            x += ellipsisAdv;
        }
        endPosition = Vec2(x, baseline);
    }
    glyphs.shrink_to_fit();
}

}  // namespace stage
