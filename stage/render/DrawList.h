#pragma once
// One frame's drawing as a list of commands, each with the window pixels it may change. Comparing
// the lists of two frames gives the rectangles where their pixels can differ: only those need to
// be drawn again and shown. The window renderer keeps the last frame's list for that.
//
// A command is the same in two frames when everything that decides its pixels is equal: the
// call's arguments, the picture (by texture id, never reused), the glyphs and the clip. Drawing
// is deterministic, so equal commands in the same order give equal pixels.
#include <cstdint>
#include <functional>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/Canvas.h"

namespace stage {

class Texture2D;

// Window pixels, half-open, origin top left.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    bool intersects(const PixelRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool contains(const PixelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    PixelRect intersection(const PixelRect& o) const {
        return {x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
    }
    PixelRect unite(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1};
    }
    bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

struct DrawCommand {
    enum class Kind : uint8_t { FILL, PICTURE, TEXT };
    Kind kind = Kind::FILL;
    AffineTransform world;
    Rect rect;                           // fill: the rectangle; picture: where it goes (local space)
    Rect src;                            // picture: the part of the texture
    Color4B color;                       // fill colour, picture tint or text colour
    const Texture2D* texture = nullptr;  // only valid in the frame it was recorded in
    unsigned textureId = 0;
    // Text: the run without its glyph pointer; the glyphs are DrawList::glyphs[firstGlyph ...].
    int fontId = -1;
    float fontSize = 0.f, ascent = 0.f, descent = 0.f;
    uint32_t firstGlyph = 0, glyphCount = 0;
    bool textClipped = false;
    Rect textClip;
    const void* textSource = nullptr;
    int rasterPx = 0, rasterHdpi = 72;  // the glyph size it is drawn at
    bool rasterFast = false;
    PixelRect clip;    // the clip in force
    PixelRect bounds;  // every pixel the command may change (within the clip)
};

class DrawList {
public:
    void clear() {
        commands_.clear();
        glyphs_.clear();
    }
    bool empty() const { return commands_.empty(); }
    size_t size() const { return commands_.size(); }
    const DrawCommand& operator[](size_t i) const { return commands_[i]; }
    const std::vector<DrawCommand>& commands() const { return commands_; }

    void add(const DrawCommand& c) { commands_.push_back(c); }
    // A text command; its glyphs are copied (the label's own may change before the next frame).
    void addText(DrawCommand c, const TextRun& run);
    // The run of a text command, its glyphs pointing into this list.
    TextRun textRun(const DrawCommand& c) const;

    // Whether command i of this list and command j of `other` give the same pixels.
    bool same(size_t i, const DrawList& other, size_t j) const;

    // The commands that are not in both lists, in place: commands are paired by position from the
    // start and from the end; in between, when both lists have as many, each pair that differs
    // (`was` and `is`), else every command of each (the other null). For any pixel outside what
    // these change, the commands covering it are the same ones in the same order.
    using Difference = std::function<void(const DrawCommand* was, const DrawCommand* is)>;
    // One difference as `differences` gives it (either side null).
    struct Pair {
        const DrawCommand* was;
        const DrawCommand* is;
    };
    static void differences(const DrawList& before, const DrawList& now, const Difference& each);

private:
    std::vector<DrawCommand> commands_;
    std::vector<PlacedGlyph> glyphs_;
};

}  // namespace stage
