#pragma once
// How a label lays its text out, at the font's design size: the text broken into lines (at every
// line break, and within a width at spaces for Latin text and between any two characters of
// Chinese text, keeping closing punctuation with what it closes), cut to the lines that fit a
// fixed height with an ellipsis, and each line placed by the alignment. Characters the font lacks
// (emoji) are measured and drawn with the fallback font that has them.
#include <cstddef>
#include <string>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/Canvas.h"

namespace stage {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// What the layout depends on besides the text.
struct LabelLayoutStyle {
    int fontId = -1;  // FontLibrary id; -1: nothing can be measured
    float fontSize = 0.f;
    Size dimensions;  // zero width: no wrapping; zero height: as tall as the text
    TextHAlignment hAlign = TextHAlignment::LEFT;
    TextVAlignment vAlign = TextVAlignment::TOP;
    bool singleLine = false;  // line breaks read as spaces
    bool ellipsis = false;    // with a fixed height: the lines that fit whole, ending in "…"
};

// The laid-out text, in the label's local space (y up).
struct LabelLayout {
    // Lays `text` out again (the glyphs' room is reused).
    void layOut(const std::string& text, const LabelLayoutStyle& style);

    float ascent = 0.f;  // the font's, at the design size
    float descent = 0.f;
    float lineSkip = 0.f;       // baseline to baseline
    size_t lineCount = 0;       // lines laid out
    size_t shownLineCount = 0;  // after an ellipsis cut
    // The pen after the last character shown, on its line's baseline (also for an empty text and
    // after a closing line break).
    Vec2 endPosition;
    Size contentSize;  // the dimensions where set, else the text's extent
    std::vector<PlacedGlyph> glyphs;
};

}  // namespace stage
