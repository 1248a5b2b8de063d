/*
 * Records a page's drawing as an ordered list of items and replays it onto a canvas at any scroll
 * position, opacity and scale. Text items hold only a range in one shared glyph array, so the two
 * arrays must grow and be cleared together. Boxes stay y down and are flipped during replay, while
 * glyph baselines are negated as they are recorded. Textures are held by plain pointer, so their
 * owner must keep them alive while the list can be replayed.
 */
#include "stage/ui/web/PageDisplayList.h"

#include <algorithm>
#include <cmath>

#include "stage/render/Texture2D.h"

namespace stage {
namespace ui {
namespace web {

namespace {

// A page rectangle (y down) in the flipped space the replay draws in (y up).
Rect flipped(const Rect& r) { return Rect(r.origin.x, -(r.origin.y + r.size.height), r.size.width, r.size.height); }

Color4B faded(const Color4B& c, float opacity) {
    // Only alpha is scaled: 200 at opacity 0.5 becomes 100. The clamp keeps the result within a
    // byte.
    return Color4B(c.r, c.g, c.b, uint8_t(std::lround(float(c.a) * std::clamp(opacity, 0.f, 1.f))));
}

}  // namespace

void PageDisplayList::clear() {
    items_.clear();
    glyphs_.clear();
}

void PageDisplayList::fill(const Rect& box, const Color4B& color) {
    if (color.a == 0 || box.size.width <= 0.f || box.size.height <= 0.f) return;
    Item it;
    it.kind = Kind::FILL;
    it.box = box;
    it.color = color;
    items_.push_back(it);
}

void PageDisplayList::text(int fontId, float fontSize, float ascent, float descent, bool bold, const Color4B& color,
                           const std::vector<PlacedGlyph>& glyphs, const Rect& box) {
    // The empty test must precede front() below, whose baseline stands for the whole run.
    if (glyphs.empty() || color.a == 0 || fontId < 0) return;
    const float baseline = glyphs.front().baseline;
    if (!items_.empty()) {
        Item& last = items_.back();
        // Only the last item is considered, so a fill or clip in between splits the run and paint
        // order holds. Its glyphs must also end the array, since a run is one contiguous range.
        if (last.kind == Kind::TEXT && last.fontId == fontId && last.fontSize == fontSize && last.bold == bold &&
            last.baseline == baseline && last.color.r == color.r && last.color.g == color.g &&
            last.color.b == color.b && last.color.a == color.a && last.first + last.count == glyphs_.size()) {
            for (PlacedGlyph g : glyphs) {
                g.baseline = -g.baseline;
                glyphs_.push_back(g);
            }
            last.count += glyphs.size();
            // Replay culls by this box, so it must cover both parts: x ranges 10 to 40 and 40 to
            // 70 become 10 to 70.
            float x0 = std::min(last.box.getMinX(), box.getMinX()), x1 = std::max(last.box.getMaxX(), box.getMaxX());
            float y0 = std::min(last.box.getMinY(), box.getMinY()), y1 = std::max(last.box.getMaxY(), box.getMaxY());
            last.box = Rect(x0, y0, x1 - x0, y1 - y0);
            return;
        }
    }
    Item it;
    it.kind = Kind::TEXT;
    it.box = box;
    it.color = color;
    it.fontId = fontId;
    it.fontSize = fontSize;
    it.ascent = ascent;
    it.descent = descent;
    // Kept un-negated, unlike the glyphs' own, to compare with the next run's baseline.
    it.baseline = baseline;
    it.bold = bold;
    it.first = glyphs_.size();
    it.count = glyphs.size();
    for (PlacedGlyph g : glyphs) {
        g.baseline = -g.baseline;
        glyphs_.push_back(g);
    }
    items_.push_back(it);
}

void PageDisplayList::image(const Texture2D* texture, const Rect& box, const Color4B& tint) {
    if (!texture || texture->isEmpty() || box.size.width <= 0.f || box.size.height <= 0.f) return;
    Item it;
    it.kind = Kind::IMAGE;
    it.box = box;
    it.color = tint;
    it.texture = texture;
    items_.push_back(it);
}

// An empty box is recorded too; dropping it would leave its popClip() to close an outer clip.
void PageDisplayList::pushClip(const Rect& box) {
    Item it;
    it.kind = Kind::PUSH_CLIP;
    it.box = box;
    items_.push_back(it);
}

void PageDisplayList::popClip() {
    Item it;
    it.kind = Kind::POP_CLIP;
    items_.push_back(it);
}

void PageDisplayList::replay(Canvas& queue, const AffineTransform& pageToScene, float top, float bottom, float opacity,
                             float pixelsPerUnit) const {
    // Counts the clips opened here: a surplus pop is ignored, and clips still open at the end are
    // closed, leaving the canvas's clip stack balanced.
    int clips = 0;
    const float onePixel = pixelsPerUnit > 0.f ? 1.f / pixelsPerUnit : 1.f;
    for (const Item& it : items_) {
        if (it.kind == Kind::PUSH_CLIP) {
            queue.pushClip(pageToScene, flipped(it.box));
            ++clips;
            continue;
        }
        if (it.kind == Kind::POP_CLIP) {
            if (clips > 0) {
                queue.popClip();
                --clips;
            }
            continue;
        }
        // Clips are handled before this test because skipping one would unbalance the pairs. A box
        // that just touches the band is kept.
        if (it.box.getMaxY() < top || it.box.getMinY() > bottom) continue;  // outside the visible band
        switch (it.kind) {
            case Kind::FILL: queue.fillRect(pageToScene, flipped(it.box), faded(it.color, opacity)); break;
            case Kind::IMAGE:
                queue.drawTexture(it.texture,
                                  Rect(0, 0, float(it.texture->getPixelsWide()), float(it.texture->getPixelsHigh())),
                                  pageToScene, flipped(it.box), faded(it.color, opacity));
                break;
            case Kind::TEXT: {
                TextRun run;
                run.fontId = it.fontId;
                run.fontSize = it.fontSize;
                run.ascent = it.ascent;
                run.descent = it.descent;
                // Stored as an index because the array may move while recording; during replay it
                // stays put.
                run.glyphs = glyphs_.data() + it.first;
                run.count = it.count;
                const Color4B c = faded(it.color, opacity);
                queue.drawText(run, pageToScene, c);
                if (it.bold) {
                    // No bold face is at hand for most fonts: the run is drawn again a little to
                    // the right, about a twentieth of the size, at least one screen pixel.
                    float shift = std::max(onePixel, std::round(it.fontSize * pixelsPerUnit / 20.f) * onePixel);
                    AffineTransform moved = pageToScene;
                    // The shift follows the page's own x axis, so it stays along the text when the
                    // view is rotated.
                    moved.tx += pageToScene.a * shift;
                    moved.ty += pageToScene.b * shift;
                    queue.drawText(run, moved, c);
                }
                break;
            }
            default: break;
        }
    }
    while (clips-- > 0) queue.popClip();
}

size_t PageDisplayList::byteSize() const {
    // Counts reserved capacity, not just used entries, so the figure need not drop after clear().
    return items_.capacity() * sizeof(Item) + glyphs_.capacity() * sizeof(PlacedGlyph);
}

}  // namespace web
}  // namespace ui
}  // namespace stage
