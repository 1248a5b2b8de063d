/*
 * Records one frame's drawing commands and compares two such recordings. Text commands store their
 * glyphs as a range in one shared array, which addText() fills and textRun() turns back into a
 * run. The comparison trims the equal commands at both ends of the lists with same() and reports
 * what remains in between, so unchanged commands around an edit cost no redraw.
 */
#include "stage/render/DrawList.h"

#include <algorithm>

namespace stage {

namespace {

// Exact float comparison: the slightest difference counts as a change, which costs a redraw but
// never leaves old pixels standing.
bool sameTransform(const AffineTransform& x, const AffineTransform& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.tx == y.tx && x.ty == y.ty;
}

bool sameRect(const Rect& x, const Rect& y) { return x.origin == y.origin && x.size == y.size; }

bool sameGlyph(const PlacedGlyph& x, const PlacedGlyph& y) {
    return x.codepoint == y.codepoint && x.x == y.x && x.baseline == y.baseline && x.advance == y.advance;
}

}  // namespace

void DrawList::addText(DrawCommand c, const TextRun& run) {
    c.kind = DrawCommand::Kind::TEXT;
    c.fontId = run.fontId;
    c.fontSize = run.fontSize;
    c.ascent = run.ascent;
    c.descent = run.descent;
    // Taken before the insert, so it is the index of this run's first glyph. An index stays right
    // when the array grows and moves, where a pointer would not.
    c.firstGlyph = uint32_t(glyphs_.size());
    c.glyphCount = uint32_t(run.count);
    c.textClipped = run.clipped;
    c.textClip = run.clip;
    c.textSource = run.source;
    glyphs_.insert(glyphs_.end(), run.glyphs, run.glyphs + run.count);
    commands_.push_back(c);
}

TextRun DrawList::textRun(const DrawCommand& c) const {
    TextRun run;
    run.fontId = c.fontId;
    run.fontSize = c.fontSize;
    run.ascent = c.ascent;
    run.descent = c.descent;
    // This pointer holds only until the list is cleared or more text is added, since either can
    // move or drop the glyphs.
    run.glyphs = c.glyphCount ? glyphs_.data() + c.firstGlyph : nullptr;
    run.count = c.glyphCount;
    run.clipped = c.textClipped;
    run.clip = c.textClip;
    run.source = c.textSource;
    return run;
}

bool DrawList::same(size_t i, const DrawList& other, size_t j) const {
    const DrawCommand& x = commands_[i];
    const DrawCommand& y = other.commands_[j];
    // The texture pointer is left out because it is valid only in its own frame; textureId stands
    // for the picture.
    if (x.kind != y.kind || !(x.clip == y.clip) || !(x.bounds == y.bounds) || !(x.color == y.color) ||
        !sameTransform(x.world, y.world))
        return false;
    switch (x.kind) {
        case DrawCommand::Kind::FILL: return sameRect(x.rect, y.rect);
        case DrawCommand::Kind::PICTURE:
            return x.textureId == y.textureId && sameRect(x.rect, y.rect) && sameRect(x.src, y.src);
        case DrawCommand::Kind::TEXT: {
            if (x.fontId != y.fontId || x.fontSize != y.fontSize || x.ascent != y.ascent || x.descent != y.descent ||
                x.glyphCount != y.glyphCount || x.rasterPx != y.rasterPx || x.rasterHdpi != y.rasterHdpi ||
                x.rasterFast != y.rasterFast || x.textClipped != y.textClipped ||
                (x.textClipped && !sameRect(x.textClip, y.textClip)))
                return false;
            // Each list has its own offsets, so firstGlyph may differ between equal commands; only
            // the glyphs themselves are compared.
            const PlacedGlyph* gx = glyphs_.data() + x.firstGlyph;
            const PlacedGlyph* gy = other.glyphs_.data() + y.firstGlyph;
            for (uint32_t k = 0; k < x.glyphCount; ++k)
                if (!sameGlyph(gx[k], gy[k])) return false;
            return true;
        }
    }
    return false;
}

void DrawList::differences(const DrawList& before, const DrawList& now, const Difference& each) {
    const size_t nb = before.size(), nn = now.size();
    size_t head = 0;
    while (head < nb && head < nn && now.same(head, before, head)) ++head;
    // Bounded by what the head left over, so no command is counted twice. With A A before and A A
    // A now, head is 2, tail 0, and one added A is reported.
    size_t tail = 0;
    while (tail < nb - head && tail < nn - head && now.same(nn - 1 - tail, before, nb - 1 - tail)) ++tail;
    const size_t mb = nb - head - tail, mn = nn - head - tail;
    if (mb == mn) {
        // The same number of commands in between: pair them. For any pixel outside the bounds of
        // the pairs that differ, the commands covering it are the same ones in the same order.
        for (size_t k = 0; k < mn; ++k)
            if (!now.same(head + k, before, head + k)) each(&before[head + k], &now[head + k]);
    } else {
        // With A B C before and A X B C now, head is 1 and tail 2, so only X is reported, with no
        // partner.
        for (size_t k = 0; k < mb; ++k) each(&before[head + k], nullptr);
        for (size_t k = 0; k < mn; ++k) each(nullptr, &now[head + k]);
    }
}

}  // namespace stage
