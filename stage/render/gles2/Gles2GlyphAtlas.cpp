/*
 * Packs glyph bitmaps into GL textures and remembers where each one went, so that text can be
 * drawn by texture coordinates alone. A caller tries find() and calls add() on a miss; add() looks
 * for room on the existing pages, opens a page when there is none, and uploads the bitmap at once.
 * Page indices link the glyph map to the page list, so a dropped page leaves a null slot that
 * keeps the others in place. Frame marks on the pages tell endFrame() what may go, so it has to
 * follow the frame's draw calls.
 */
#include "stage/render/gles2/Gles2GlyphAtlas.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "stage/render/GlyphCache.h"
#include "stage/render/gles2/Gles2Program.h"

namespace stage {

namespace {

constexpr int kWhite = 4;  // the white block's side, at the page's top left corner

int pow2AtLeast(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

// A hit renews the page's frame mark, which keeps endFrame() from dropping it. The pointer holds
// until the glyph's page is dropped or the atlas is cleared, since an unordered_map does not move
// its elements when it grows.
const Gles2GlyphAtlas::Glyph* Gles2GlyphAtlas::find(uint64_t key) {
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) return nullptr;
    if (it->second.page >= 0) pages_[size_t(it->second.page)]->lastFrame = frame_;
    return &it->second;
}

int Gles2GlyphAtlas::newPage(int side, bool color) {
    auto page = std::make_unique<Page>();
    page->side = side;
    page->color = color;
    page->bottom = kWhite;
    page->lastFrame = frame_;
    page->texture = makeGles2Texture(color ? GL_LINEAR : GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage only: each glyph is uploaded with its transparent border, the white block here.
    const GLenum format = color ? GL_RGBA : GL_LUMINANCE_ALPHA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), side, side, 0, format, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<uint8_t> white(size_t(kWhite) * kWhite * (color ? 4 : 2), 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, format, GL_UNSIGNED_BYTE, white.data());
    uploaded_ += white.size();
    // An empty slot is filled before the list grows; no glyph still refers to it, because
    // dropPage() erased those with its index.
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i]) {
            pages_[i] = std::move(page);
            return int(i);
        }
    }
    pages_.push_back(std::move(page));
    return int(pages_.size() - 1);
}

unsigned Gles2GlyphAtlas::pageTexture(int page) {
    if (page == 0 && pages_.empty()) newPage(std::min(kPageSide, maxSide_), false);
    if (page < 0 || size_t(page) >= pages_.size() || !pages_[size_t(page)]) return 0;
    return pages_[size_t(page)]->texture;
}

int Gles2GlyphAtlas::pageOf(unsigned texture) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] && pages_[i]->texture == texture) return int(i);
    return -1;
}

void Gles2GlyphAtlas::whiteTexel(int page, float& u, float& v) const {
    const int side =
        (page >= 0 && size_t(page) < pages_.size() && pages_[size_t(page)]) ? pages_[size_t(page)]->side : kPageSide;
    // Two texels in from the corner, 2 / 2048 on a page of the usual side, so even a filtered
    // sample mixes white texels only.
    u = v = float(kWhite / 2) / float(side);
}

bool Gles2GlyphAtlas::place(Page& page, int w, int h, int& x, int& y) {
    // The lowest shelf that is tall enough and not much taller, with room left; else a new one.
    Shelf* best = nullptr;
    // For h = 20 a shelf of 20 to 28 rows will do (20 + 20 / 3 + 2), which limits the rows lost
    // under smaller glyphs.
    for (Shelf& s : page.shelves)
        if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= page.side && (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (page.bottom + h > page.side || w > page.side) return false;
        page.shelves.push_back(Shelf{page.bottom, h, 0});
        page.bottom += h;
        best = &page.shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

const Gles2GlyphAtlas::Glyph* Gles2GlyphAtlas::add(uint64_t key, const GlyphBitmap* g) {
    Glyph glyph;
    // A glyph without ink is stored too, with page -1, so the next find() hits and the bitmap is
    // not asked for again.
    if (!g || g->width <= 0 || g->height <= 0) return &(glyphs_[key] = glyph);
    glyph.left = g->left;
    glyph.top = g->top;
    glyph.width = g->width;
    glyph.height = g->height;
    glyph.color = g->isColor();
    // A colour glyph is stored at its source size, while width and height keep the size on screen.
    const int sw = glyph.color ? g->srcWidth : g->width, sh = glyph.color ? g->srcHeight : g->height;
    if (sw <= 0 || sh <= 0) return &(glyphs_[key] = Glyph{});
    const int w = sw + 2, h = sh + 2;  // with the border
    if (w + kWhite > maxSide_ || h + kWhite > maxSide_) return nullptr;
    int page = -1, x = 0, y = 0;
    for (size_t i = 0; i < pages_.size() && page < 0; ++i)
        if (pages_[i] && pages_[i]->color == glyph.color && place(*pages_[i], w, h, x, y)) page = int(i);
    if (page < 0) {
        // A glyph 2100 texels wide with its border needs 2104, which rounds up to 4096 and is then
        // held to maxSide_.
        const int side = std::min(maxSide_, std::max(kPageSide, pow2AtLeast(std::max(w, h) + kWhite)));
        // endFrame() never drops slot 0 and fills fall back on it, so a coverage page is put there
        // before the first colour page.
        if (pages_.empty() && glyph.color) newPage(std::min(kPageSide, maxSide_), false);  // page 0: fills
        page = newPage(side, glyph.color);
        if (!place(*pages_[size_t(page)], w, h, x, y)) return nullptr;
    }
    Page& p = *pages_[size_t(page)];
    p.lastFrame = frame_;
    // The glyph's pixels inside a transparent border: RGBA with straight alpha, or white (255) and
    // the coverage as luminance and alpha.
    const size_t texel = glyph.color ? 4 : 2;
    scratch_.assign(size_t(w) * size_t(h) * texel, 0);
    for (int row = 0; row < sh; ++row) {
        uint8_t* d = scratch_.data() + (size_t(row + 1) * size_t(w) + 1) * texel;
        for (int col = 0; col < sw; ++col, d += texel) {
            if (glyph.color) {
                const uint32_t argb = g->argb[size_t(row) * size_t(sw) + size_t(col)];
                d[0] = uint8_t(argb >> 16);
                d[1] = uint8_t(argb >> 8);
                d[2] = uint8_t(argb);
                d[3] = uint8_t(argb >> 24);
            } else {
                d[0] = 255;
                d[1] = g->coverage[size_t(row) * size_t(sw) + size_t(col)];
            }
        }
    }
    glBindTexture(GL_TEXTURE_2D, p.texture);
    // Rows of two-byte texels need not fill multiples of four bytes: 5 texels make 10, which an
    // alignment of 4 would step over as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, glyph.color ? GL_RGBA : GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    scratch_.data());
    uploaded_ += scratch_.size();
    const float side = float(p.side);
    glyph.page = page;
    // The border is left out: x = 10 and sw = 8 give 11 / side to 19 / side.
    glyph.u0 = float(x + 1) / side;
    glyph.v0 = float(y + 1) / side;
    glyph.u1 = float(x + 1 + sw) / side;
    glyph.v1 = float(y + 1 + sh) / side;
    return &(glyphs_[key] = glyph);
}

void Gles2GlyphAtlas::dropPage(int index) {
    Page* p = pages_[size_t(index)].get();
    if (!p) return;
    GLuint t = p->texture;
    if (t) glDeleteTextures(1, &t);
    for (auto it = glyphs_.begin(); it != glyphs_.end();) {
        if (it->second.page == index)
            it = glyphs_.erase(it);
        else
            ++it;
    }
    pages_[size_t(index)].reset();
}

// The pages are counted again before each step, so dropping stops once kKeepPages are left, even
// if further pages went unused.
void Gles2GlyphAtlas::endFrame() {
    // Page 0 stays: fills sample its white block.
    for (size_t i = 1; i < pages_.size() && pageCount() > size_t(kKeepPages); ++i)
        if (pages_[i] && pages_[i]->lastFrame != frame_) dropPage(int(i));
}

void Gles2GlyphAtlas::release() {
    for (size_t i = 0; i < pages_.size(); ++i) dropPage(int(i));
    contextLost();
}

void Gles2GlyphAtlas::contextLost() {
    pages_.clear();
    glyphs_.clear();
}

size_t Gles2GlyphAtlas::pageCount() const {
    size_t n = 0;
    for (const auto& p : pages_) n += p ? 1 : 0;
    return n;
}

}  // namespace stage
