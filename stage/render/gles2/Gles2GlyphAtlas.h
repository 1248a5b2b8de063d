#pragma once
// The GPU player's glyphs: rasterised glyphs (GlyphCache bitmaps, at the size they are drawn at)
// packed into textures, pages of shelves. A coverage glyph is stored white with its coverage as
// alpha (luminance-alpha texels: sampled as white at that alpha, which the vertex colour tints), a
// colour glyph (emoji) as RGBA with its own pixels at the font's size (stretched when drawn). Each glyph keeps a
// transparent border of one texel so that filtered sampling never reaches its neighbours; every page holds a small
// white block that fills sample, so that rectangles and text share one texture and one batch.
//
// Coverage glyphs are sampled nearest (each screen pixel takes the bitmap pixel under its centre,
// as the software player maps turned and stretched glyphs; upright ones sit texel on pixel), and
// colour glyphs, on pages of their own, filtered (they are stretched from the font's one size).
//
// The atlas grows when new glyphs appear: a glyph that fits on no page opens a new one. Pages no
// glyph of the current frame uses go at the end of a frame while more than kKeepPages exist.
// Nothing of it outlives its GL context: after a loss everything is forgotten and the glyphs are
// added again from the glyph cache as frames draw them.
//
// GL thread only, with the context current (but for contextLost()).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stage {

struct GlyphBitmap;

class Gles2GlyphAtlas {
public:
    static constexpr int kPageSide = 2048;  // a page's side, unless a glyph needs a larger one
    static constexpr int kKeepPages = 2;    // pages beyond these go once no glyph drawn uses them

    struct Glyph {
        int page = -1;  // -1: a glyph without ink (a space), drawn as nothing
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int left = 0, top = 0, width = 0, height = 0;  // as GlyphBitmap: placement and on-screen size
        bool color = false;
    };

    Gles2GlyphAtlas() = default;
    Gles2GlyphAtlas(const Gles2GlyphAtlas&) = delete;
    Gles2GlyphAtlas& operator=(const Gles2GlyphAtlas&) = delete;

    // The largest texture side of the context (GL_MAX_TEXTURE_SIZE), before anything is added.
    void setMaxTextureSide(int side) { maxSide_ = side; }
    void setFrame(uint64_t frame) { frame_ = frame; }

    // The glyph of this cache key, when it was added; marks its page used by the frame.
    const Glyph* find(uint64_t key);
    // Adds a glyph (null or empty bitmap: one without ink), uploading its pixels. Null when it
    // cannot be stored (larger than any texture of the context).
    const Glyph* add(uint64_t key, const GlyphBitmap* bitmap);
    // The GL texture of a page (0 when the page is gone); the first page is made when asked for.
    unsigned pageTexture(int page);
    // The page whose texture this is, or -1.
    int pageOf(unsigned texture) const;
    // Where a page's white block is sampled.
    void whiteTexel(int page, float& u, float& v) const;

    // Ends a frame: pages beyond kKeepPages that the frame did not use go, with their glyphs.
    void endFrame();
    // Deletes the textures (context current) / forgets them (context gone).
    void release();
    void contextLost();

    // Bytes handed to GL since the last call (pixels uploaded), and held in pages.
    uint64_t takeUploadedBytes() {
        const uint64_t b = uploaded_;
        uploaded_ = 0;
        return b;
    }
    size_t glyphCount() const { return glyphs_.size(); }
    size_t pageCount() const;

private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        unsigned texture = 0;
        int side = 0;
        std::vector<Shelf> shelves;
        int bottom = 0;  // first row below every shelf
        uint64_t lastFrame = 0;
        bool color = false;  // colour glyphs (filtered), or coverage ones and the white block
    };
    int newPage(int side, bool color);
    bool place(Page& page, int w, int h, int& x, int& y);
    void dropPage(int index);

    std::vector<std::unique_ptr<Page>> pages_;  // null: a page that went (indices stay)
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint8_t> scratch_;
    uint64_t frame_ = 0;
    uint64_t uploaded_ = 0;
    int maxSide_ = 2048;
};

}  // namespace stage
