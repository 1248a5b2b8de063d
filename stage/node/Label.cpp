#include "stage/node/Label.h"

#include <algorithm>
#include <cmath>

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

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }

Label* Label::create() {
    return initAndAutorelease(new Label());
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    Label* l = create();
    if (!l) return nullptr;
    l->text_ = text;
    l->fontName_ = font;
    l->fontSize_ = size;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->markDirty();
    return l;
}

bool Label::init() {
    if (!Node::init()) return false;
    markDirty();
    return true;
}

void Label::describe(ValueFields& out) const { out.emplace_back("text", Value(text_)); }

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    markDirty();
}

void Label::setSystemFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    markDirty();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == fontName_) return;
    fontName_ = font;
    fontId_ = -1;
    markDirty();
}

void Label::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    markDirty();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    hAlign_ = h;
    markDirty();
}

void Label::setVerticalAlignment(TextVAlignment v) {
    vAlign_ = v;
    markDirty();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
    markDirty();
}

void Label::setTextColor(const Color4B& color) { textColor_ = color; }

void Label::setSingleLine(bool single) {
    if (single == singleLine_) return;
    singleLine_ = single;
    markDirty();
}

void Label::setEllipsis(bool ellipsis) {
    if (ellipsis == ellipsis_) return;
    ellipsis_ = ellipsis;
    markDirty();
}

size_t Label::getShownLines() const {
    if (dirty_) relayout();
    return shownLines_;
}

Vec2 Label::getEndPosition() const {
    if (dirty_) relayout();
    return end_;
}

float Label::getLineHeight() const {
    if (dirty_) relayout();
    return lineSkip_;
}

float Label::getAscent() const {
    if (dirty_) relayout();
    return ascent_;
}

float Label::getDescent() const {
    if (dirty_) relayout();
    return descent_;
}

const std::vector<PlacedGlyph>& Label::getGlyphs() const {
    if (dirty_) relayout();
    return glyphs_;
}

size_t Label::getStringNumLines() const {
    if (dirty_) relayout();
    return lines_;
}

size_t Label::stateBytes() const {
    return sizeof(*this) + text_.capacity() + fontName_.capacity() + glyphs_.capacity() * sizeof(PlacedGlyph);
}

// The content size is part of the node's geometry, so the layout runs at once.
void Label::markDirty() {
    dirty_ = true;
    relayout();
}

void Label::relayout() const {
    dirty_ = false;
    glyphs_.clear();
    auto& fonts = FontLibrary::instance();
    if (fontId_ < 0) fontId_ = fonts.resolve(fontName_);
    const float size = std::max(0.f, fontSize_);
    const bool canMeasure = fontId_ >= 0 && size > 0.f;
    FontMetrics m = canMeasure ? fonts.metrics(fontId_, size) : FontMetrics{};
    ascent_ = m.ascent;
    descent_ = m.descent;
    lineSkip_ = m.lineSkip;

    std::vector<uint32_t> cps = utf8Decode(text_);
    if (singleLine_) {
        // One line: a break (CR LF, LF or CR) reads as one space.
        for (size_t i = 0; i < cps.size(); ++i) {
            if (cps[i] == '\r') cps[i] = (i + 1 < cps.size() && cps[i + 1] == '\n') ? 0x200B : ' ';
            else if (cps[i] == '\n') cps[i] = ' ';
        }
    }
    // Each character's font (the label's, or a fallback that has it) and advance.
    std::vector<int> font(cps.size(), fontId_);
    std::vector<float> adv(cps.size(), 0.f);
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t cp = cps[i];
        if (cp == '\n' || cp == '\r' || !canMeasure || FontLibrary::isInvisible(cp)) continue;
        const bool emojiStyle = i + 1 < cps.size() && cps[i + 1] == 0xFE0F;
        font[i] = fonts.fontFor(fontId_, cp, emojiStyle);
        adv[i] = fonts.advance(font[i], size, cp);
    }

    // Break into lines: at every line break, and when wrapping, before a word that would pass the
    // width (at spaces for Latin text, between any two characters of Chinese text). The spaces
    // where a line wraps take no room; every other space does.
    const float maxW = dimensions_.width;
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
            if (i > start && (isSpace(cps[i - 1]) || breaksAnywhere(cp) || breaksAnywhere(cps[i - 1])) && !isSpace(cp) &&
                !FontLibrary::isInvisible(cp))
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
    lines_ = lines.size();

    // A fixed height with an ellipsis: the lines that fit whole, the last one ending in "…".
    float ellipsisAdv = 0.f;
    int ellipsisFont = fontId_;
    if (ellipsis_ && dimensions_.height > 0.f && m.lineSkip > 0.f &&
        float(lines.size()) * m.lineSkip > dimensions_.height + 0.01f) {
        size_t keep = std::max<size_t>(1, size_t((dimensions_.height + 0.01f) / m.lineSkip));
        lines.resize(keep);
        ellipsisFont = fonts.fontFor(fontId_, kEllipsis, false);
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
    shownLines_ = lines.size();

    float textW = 0.f;
    for (auto& l : lines) textW = std::max(textW, l.width);
    const float textH = float(lines.size()) * m.lineSkip;
    Size content(dimensions_.width > 0.f ? dimensions_.width : textW,
                 dimensions_.height > 0.f ? dimensions_.height : textH);
    const_cast<Label*>(this)->Node::setContentSize(content);

    float top = content.height;  // y of the text block's top edge (y up)
    if (vAlign_ == TextVAlignment::CENTER) top = (content.height + textH) * 0.5f;
    else if (vAlign_ == TextVAlignment::BOTTOM) top = textH;

    auto lineX = [&](float width) {
        if (hAlign_ == TextHAlignment::CENTER) return (content.width - width) * 0.5f;
        if (hAlign_ == TextHAlignment::RIGHT) return content.width - width;
        return 0.f;
    };
    end_ = Vec2(lineX(0.f), top - m.ascent);
    glyphs_.reserve(cps.size() + 1);
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float x = lineX(l.width);
        float baseline = top - m.ascent - float(li) * m.lineSkip;
        for (size_t k = l.begin; k < l.end; ++k) {
            const uint32_t cp = cps[k];
            if (!isSpace(cp) && cp != '\r' && !FontLibrary::isInvisible(cp))
                glyphs_.push_back({cp, x, baseline, adv[k], font[k] == fontId_ ? -1 : font[k]});
            x += adv[k];
        }
        if (l.ellipsis) {
            glyphs_.push_back({kEllipsis, x, baseline, ellipsisAdv, ellipsisFont == fontId_ ? -1 : ellipsisFont});
            x += ellipsisAdv;
        }
        end_ = Vec2(x, baseline);
    }
    glyphs_.shrink_to_fit();
}

void Label::draw(RenderQueue& queue, const AffineTransform& world, float opacity) {
    if (dirty_) relayout();
    if (glyphs_.empty() || fontId_ < 0) return;
    float a = std::clamp(opacity, 0.f, 1.f) * float(textColor_.a);
    if (a < 0.5f) return;
    Color4B c(uint8_t((unsigned(textColor_.r) * color_.r + 127) / 255), uint8_t((unsigned(textColor_.g) * color_.g + 127) / 255),
              uint8_t((unsigned(textColor_.b) * color_.b + 127) / 255), uint8_t(std::lround(a)));
    TextRun run;
    run.fontId = fontId_;
    run.fontSize = fontSize_;
    run.ascent = ascent_;
    run.descent = descent_;
    run.glyphs = glyphs_.data();
    run.count = glyphs_.size();
    run.source = this;
    // Fixed dimensions: lines that do not fit are cut at the box.
    if (dimensions_.width > 0.f && dimensions_.height > 0.f) {
        run.clipped = true;
        run.clip = Rect(0.f, 0.f, contentSize_.width, contentSize_.height);
    }
    queue.drawText(run, world, c);
}

}  // namespace stage
