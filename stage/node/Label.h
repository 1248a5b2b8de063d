#pragma once
// A text node drawn with a system font. Layout uses the font's metrics at the design size: the
// content size is the text's extent (one line per line break, as wide as the longest line), or
// the dimensions when they are set, inside which the text wraps (Latin text at spaces, Chinese
// between any two characters) and is aligned. The renderer draws the glyphs at their on-screen
// pixel size, so text stays sharp at any scale.
#include <string>
#include <vector>

#include "stage/node/Node.h"
#include "stage/render/RenderQueue.h"

namespace stage {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    bool init() override;

    const char* kind() const override { return "label"; }
    void describe(ValueFields& out) const override;  // "text"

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
    // The text colour (its alpha multiplies the opacity); setColor tints it further.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    // Laid-out text, for tests and tools.
    const std::vector<PlacedGlyph>& getGlyphs() const;
    size_t getStringNumLines() const;
    // Bytes this label holds for its text and layout.
    size_t stateBytes() const;

    void draw(RenderQueue& queue, const AffineTransform& world, float opacity) override;

protected:
    Label();
    void relayout() const;
    void markDirty();

    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12.f;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B(255, 255, 255, 255);

    mutable bool dirty_ = true;
    mutable int fontId_ = -1;
    mutable float ascent_ = 0.f;
    mutable float descent_ = 0.f;
    mutable size_t lines_ = 0;
    mutable std::vector<PlacedGlyph> glyphs_;
};

}  // namespace stage
