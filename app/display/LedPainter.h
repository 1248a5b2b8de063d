#pragma once
// The pictures of a text screen's LED looks, made once in memory (CPU) and then drawn as plain
// pictures frame after frame:
//
// - the text as it shows on screen, drawn white on black into a picture of a chosen scale (the
//   emoji in their own colours): the source that the others are sampled from;
// - the lit LEDs: that picture sampled onto a grid of LEDs (a few pixels of it per LED), each LED
//   lit in the text colour, or in an emoji's own colour, or unlit;
// - the lit LEDs as a picture of k x k texels per LED, a round dot with a soft edge in each lit
//   one (clear elsewhere), to be drawn magnified onto the screen's grid;
// - the unlit panel: the background colour with a faint dot at every LED of the grid (opaque);
// - the glow: the text's picture blurred into a halo of the text colour.
//
// Main thread (it draws through the engine's fonts).
#include <cstdint>
#include <vector>

#include "stage/base/Types.h"

namespace stage {
class Label;
}

class LedPainter {
public:
    struct Image {
        int w = 0;
        int h = 0;
        std::vector<uint8_t> rgba;  // rows top to bottom
        bool empty() const { return w <= 0 || h <= 0; }
    };

    // The text of `like` (its string, font, size, box, alignment and line mode), scaled by
    // (scaleX, scaleY), with its bottom left corner at (left, bottom) of a w x h picture (y up),
    // white on black. Empty when w or h is not positive or the memory cannot be had.
    static Image renderText(const stage::Label& like, float scaleX, float scaleY, float left, float bottom, int w,
                            int h);

    // Gives `to` what shapes the glyphs of `from`: its string, font, size, box, alignment and line
    // mode. A setting that already matches is left as it is, so a copy that is up to date is not
    // laid out again.
    static void copyText(const stage::Label& from, stage::Label& to);

    // The LEDs of a grid sampled from a text picture with `perLed` x `perLed` pixels per LED:
    // cols x rows colours, rows top to bottom; alpha 0 for an unlit LED. A LED lights when the
    // text covers enough of it; in `textColour`, or in the colour under it where that is not grey
    // (an emoji).
    struct Leds {
        int cols = 0;
        int rows = 0;
        std::vector<stage::Color4B> lit;
        bool anyLit(int col0, int col1) const;
    };
    static Leds sample(const Image& text, int perLed, const stage::Color3B& textColour);

    // Columns col0 .. col0 + cols - 1 of the lit LEDs as a picture of k x k texels per LED: clear
    // around the dots, or, given the background colour, opaque: the unlit LEDs drawn as in
    // unlitPanel() and the lit ones over the background (a picture the renderer only copies).
    static Image litDots(const Leds& leds, int col0, int cols, int k, const stage::Color3B* background = nullptr);

    // The unlit panel: w x h pixels of the background colour with a faint dot of it (lighter on a
    // dark background, darker on a light one) centred in every pitch x pitch cell, cells counted
    // from the bottom left corner.
    static Image unlitPanel(int w, int h, int pitch, const stage::Color3B& background);

    // The glow of a text picture: blurred over `radius` pixels, in `colour`, clear where the text
    // is far. The picture keeps its size (leave a margin of radius around the text).
    static Image glow(const Image& text, int radius, const stage::Color3B& colour);

    // The faint dot colour of a background.
    static stage::Color3B unlitColour(const stage::Color3B& background);
};
