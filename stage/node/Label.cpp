/*
 * Keeps a text with its style and turns them into placed glyphs and a content size. Setters that
 * affect the layout store their value and call markDirty(), which lays the text out at once
 * through LabelLayout and updates the node's size; draw() then hands the finished glyphs to the
 * canvas. The text colour plays no part in the layout and is mixed in only when drawing.
 */
#include "stage/node/Label.h"

#include <algorithm>
#include <cmath>

#include "stage/base/Utf8.h"
#include "stage/base/Log.h"
#include "stage/render/Font.h"

namespace stage {

Label::Label() { anchor_ = Vec2(0.5f, 0.5f); }

Label* Label::create() { return initAndAutorelease(new Label()); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& dimensions,
                                   TextHAlignment h, TextVAlignment v) {
    Label* l = create();
    if (!l) return nullptr;
    l->keepText(text);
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

bool Label::keepText(const std::string& text) {
    const size_t keep = utf8CutLength(text, kMaxTextBytes);
    // Compares just the part that would be kept, so setting the same overlong text again counts as
    // unchanged and costs no new layout.
    if (keep == text_.size() && text.compare(0, keep, text_) == 0) return false;
    text_.assign(text, 0, keep);
    if (keep < text.size() && !toldCut_) {
        toldCut_ = true;
        logWarning("label", "a text of %zu bytes was cut to its first %zu bytes (it begins \"%s\")", text.size(), keep,
                   text_.substr(0, utf8CutLength(text_, 40)).c_str());
    }
    return true;
}

void Label::setString(const std::string& text) {
    if (keepText(text)) markDirty();
}

void Label::setSystemFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    markDirty();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == fontName_) return;
    fontName_ = font;
    // Makes relayout() look the new name up; otherwise the id of the previous font would stay in
    // use.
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
    return layout_.shownLineCount;
}

Vec2 Label::getEndPosition() const {
    if (dirty_) relayout();
    return layout_.endPosition;
}

float Label::getLineHeight() const {
    if (dirty_) relayout();
    return layout_.lineSkip;
}

float Label::getAscent() const {
    if (dirty_) relayout();
    return layout_.ascent;
}

float Label::getDescent() const {
    if (dirty_) relayout();
    return layout_.descent;
}

const std::vector<PlacedGlyph>& Label::getGlyphs() const {
    if (dirty_) relayout();
    return layout_.glyphs;
}

size_t Label::getStringNumLines() const {
    if (dirty_) relayout();
    return layout_.lineCount;
}

size_t Label::stateBytes() const {
    // Counts capacities rather than sizes, because unused room in the buffers is held too.
    return sizeof(*this) + text_.capacity() + fontName_.capacity() + layout_.glyphs.capacity() * sizeof(PlacedGlyph);
}

// The content size is part of the node's geometry, so the layout runs at once.
void Label::markDirty() {
    dirty_ = true;
    relayout();
}

void Label::relayout() const {
    // Cleared first, so a getter reached from the size change below reads the new layout instead
    // of starting another.
    dirty_ = false;
    // The id is kept between layouts; a negative one is looked up again at the next layout.
    if (fontId_ < 0) fontId_ = FontLibrary::instance().resolve(fontName_);
    LabelLayoutStyle style;
    style.fontId = fontId_;
    style.fontSize = fontSize_;
    style.dimensions = dimensions_;
    style.hAlign = hAlign_;
    style.vAlign = vAlign_;
    style.singleLine = singleLine_;
    style.ellipsis = ellipsis_;
    layout_.layOut(text_, style);
    // The cast is needed because const getters can trigger a layout too. Naming Node:: calls the
    // base version directly, past any override.
    const_cast<Label*>(this)->Node::setContentSize(layout_.contentSize);
}

void Label::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    if (dirty_) relayout();
    if (layout_.glyphs.empty() || fontId_ < 0) return;
    float a = std::clamp(opacity, 0.f, 1.f) * float(textColor_.a);
    // Such an alpha would round to 0, so nothing is queued: a text alpha of 255 at opacity 0.001
    // gives 0.255.
    if (a < 0.5f) return;
    // Adding 127 rounds the division to the nearest value: 200 times 130 is 26000, which gives 102
    // where plain division would give 101.
    Color4B c(uint8_t((unsigned(textColor_.r) * color_.r + 127) / 255),
              uint8_t((unsigned(textColor_.g) * color_.g + 127) / 255),
              uint8_t((unsigned(textColor_.b) * color_.b + 127) / 255), uint8_t(std::lround(a)));
    TextRun run;
    run.fontId = fontId_;
    run.fontSize = fontSize_;
    run.ascent = layout_.ascent;
    run.descent = layout_.descent;
    // The run points into layout_ without copying, so a later relayout() can move or replace the
    // glyphs it refers to.
    run.glyphs = layout_.glyphs.data();
    run.count = layout_.glyphs.size();
    run.source = this;
    // Fixed dimensions: lines that do not fit are cut at the box.
    if (dimensions_.width > 0.f && dimensions_.height > 0.f) {
        run.clipped = true;
        run.clip = Rect(0.f, 0.f, contentSize_.width, contentSize_.height);
    }
    queue.drawText(run, world, c);
}

}  // namespace stage
