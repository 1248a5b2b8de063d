#pragma once
// What nodes draw with. Nodes and widgets describe their content here during Node::visit; the
// render library (FrameRenderer's recorder and player, the window's and the phone's presenters)
// turns it into pixels. This interface keeps SDL out of what draws: the libraries above render
// (node, ui, ...) may not include SDL, which stays inside render (fonts, picture decoding, the
// software player, the window's presenters) and the audio backend.
// Every method has an empty default so that a recorder in a test overrides only what it needs.
//
// `world` maps the node's local space (content rectangle from (0,0) to its content size) to
// scene coordinates (origin bottom left, y up, in window pixels); the backend flips to the screen.
#include <cstddef>
#include <cstdint>

#include "stage/base/Types.h"

namespace stage {

class Texture2D;

// One glyph of laid-out text: its code point and pen position on the baseline, in local space.
struct PlacedGlyph {
    uint32_t codepoint = 0;
    float x = 0.f;
    float baseline = 0.f;
    float advance = 0.f;  // at the design size, for culling
    int fontId = -1;      // a fallback font that has this character; -1: the run's font
};

// Laid-out text in local space: the backend rasterises each glyph at the on-screen pixel size
// (font size times the world scale) and skips glyphs outside the clip.
struct TextRun {
    int fontId = -1;       // FontLibrary id
    float fontSize = 0.f;  // design units
    float ascent = 0.f;    // at the design size
    float descent = 0.f;   // at the design size
    const PlacedGlyph* glyphs = nullptr;
    size_t count = 0;
    // When set, only what lies inside this local-space rectangle is drawn (a label of fixed
    // dimensions cuts the lines that do not fit into its box).
    bool clipped = false;
    Rect clip;
    // What draws this text from frame to frame (the label), so that a backend can tell a text
    // whose on-screen size is changing; null when unknown.
    const void* source = nullptr;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // A filled rectangle given in local space.
    virtual void fillRect(const AffineTransform& /*world*/, const Rect& /*rect*/, const Color4B& /*color*/) {}
    // A picture: the part `src` of the texture (texture pixels, origin top left) stretched over
    // `dst` in local space, tinted by colour and opacity.
    virtual void drawTexture(const Texture2D* /*texture*/, const Rect& /*src*/, const AffineTransform& /*world*/,
                             const Rect& /*dst*/, const Color4B& /*tint*/) {}
    // Clips what follows to a local-space rectangle (intersected with the current clip).
    virtual void pushClip(const AffineTransform& /*world*/, const Rect& /*rect*/) {}
    virtual void popClip() {}
    // True when nothing drawn inside a local-space rectangle could show (it lies wholly outside
    // the current clip and the view): a caller may skip what it would draw there.
    virtual bool isClippedAway(const AffineTransform& /*world*/, const Rect& /*rect*/) const { return false; }
    // Text drawn in one colour (alpha includes the displayed opacity).
    virtual void drawText(const TextRun& /*run*/, const AffineTransform& /*world*/, const Color4B& /*color*/) {}
};

// What a frame draws: the root of a tree that describes itself to a render queue (a scene).
class Drawable {
public:
    virtual void visit(Canvas& queue, const AffineTransform& parentWorld, float parentOpacity) = 0;

protected:
    ~Drawable() = default;
};

}  // namespace stage
