#pragma once
// What a laid-out page draws, recorded once per layout and replayed every frame: filled boxes,
// runs of text, pictures and clip rectangles, in page coordinates (CSS pixels, origin at the
// page's top left, y down). Replaying draws only what falls within the visible band of the page.
#include <cstddef>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/Canvas.h"

namespace stage {

class Texture2D;

namespace ui {
namespace web {

class PageDisplayList {
public:
    void clear();
    void fill(const Rect& box, const Color4B& color);
    // Glyphs on one baseline (page coordinates); runs that continue the last one are merged.
    void text(int fontId, float fontSize, float ascent, float descent, bool bold, const Color4B& color,
              const std::vector<PlacedGlyph>& glyphs, const Rect& box);
    void image(const Texture2D* texture, const Rect& box, const Color4B& tint);
    void pushClip(const Rect& box);
    void popClip();

    // `pageToScene` maps page coordinates with y negated (y up) to the scene; [top, bottom) is
    // the visible band in page coordinates; pixelsPerUnit: on-screen pixels per CSS pixel.
    void replay(Canvas& queue, const AffineTransform& pageToScene, float top, float bottom, float opacity,
                float pixelsPerUnit) const;

    size_t itemCount() const { return items_.size(); }
    size_t glyphCount() const { return glyphs_.size(); }
    size_t byteSize() const;

private:
    enum class Kind { FILL, TEXT, IMAGE, PUSH_CLIP, POP_CLIP };
    struct Item {
        Kind kind = Kind::FILL;
        Rect box;  // page coordinates, y down
        Color4B color;
        const Texture2D* texture = nullptr;
        int fontId = -1;
        float fontSize = 0.f, ascent = 0.f, descent = 0.f, baseline = 0.f;
        bool bold = false;
        size_t first = 0, count = 0;  // glyphs
    };
    std::vector<Item> items_;
    std::vector<PlacedGlyph> glyphs_;  // baseline stored negated (y up)
};

}  // namespace web
}  // namespace ui
}  // namespace stage
