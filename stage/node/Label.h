#pragma once
// A text node drawn with a system font. Layout uses the font's metrics at the design size: the
// content size is the text's extent (one line per line break, as wide as the longest line, spaces
// included), or the dimensions when they are set, inside which the text wraps (Latin text at
// spaces, Chinese between any two characters) and is aligned. A single-line label shows each line
// break as a space; a label whose dimensions fix its height can end a text that does not fit with
// an ellipsis after its last whole line. Characters the font lacks (emoji) come from a fallback
// font (the layout itself: LabelLayout). The renderer draws the glyphs at their on-screen pixel
// size, so text stays sharp at any scale.
#include <string>
#include <vector>

#include "stage/node/LabelLayout.h"
#include "stage/node/Node.h"
#include "stage/render/Canvas.h"

namespace stage {

class Label : public Node {
public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(), TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    bool init() override;

    const char* kind() const override { return "label"; }
    void describe(ValueFields& out) const override;  // "text"

    // The longest text a label keeps: far more than any screen shows (a list card may show a
    // feedback of tens of thousands of characters), and at some 60 bytes a character for its
    // layout and drawing, a label stays within about 15 MB. A longer text is cut there, between
    // two characters, told once per label in one log line.
    static constexpr size_t kMaxTextBytes = 256 * 1024;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return fontName_; }
    // Zero width: no wrapping; zero height: as tall as the text.
    void setDimensions(const Size& dimensions);
    void setDimensions(float w, float h) { setDimensions(Size(w, h)); }
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment h);
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment v);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // Line breaks are shown as spaces (the text itself keeps them).
    void setSingleLine(bool single);
    bool isSingleLine() const { return singleLine_; }
    // With a fixed height (dimensions), only the lines that fit whole are shown and a cut text
    // ends with an ellipsis.
    void setEllipsis(bool ellipsis);
    bool hasEllipsis() const { return ellipsis_; }
    // The text colour (its alpha multiplies the opacity); setColor tints it further. Colour
    // glyphs (emoji) keep their own colours and take only the opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    // Laid-out text, for tests and tools.
    const std::vector<PlacedGlyph>& getGlyphs() const;
    size_t getStringNumLines() const;
    // Lines laid out and shown (after an ellipsis cut).
    size_t getShownLines() const;
    // Where the next character would go: the pen after the last character shown, on its line's
    // baseline, in local space (also for an empty text and after a closing line break).
    Vec2 getEndPosition() const;
    float getLineHeight() const;  // baseline to baseline at the design size
    float getAscent() const;
    float getDescent() const;
    // Bytes this label holds for its text and layout.
    size_t stateBytes() const;

    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;

protected:
    Label();
    void relayout() const;
    void markDirty();
    // Keeps text (cut to kMaxTextBytes); false when it is the text already kept.
    bool keepText(const std::string& text);

    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B(255, 255, 255, 255);
    bool singleLine_ = false;
    bool ellipsis_ = false;
    bool toldCut_ = false;

    mutable bool dirty_ = true;
    mutable int fontId_ = -1;
    mutable LabelLayout layout_;
};

}  // namespace stage
