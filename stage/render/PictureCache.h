#pragma once
// The software renderer's copies of pictures, by texture id: each texture as an ARGB surface (the
// source of the rest), its parts at the sizes they are drawn at on screen (with their alpha runs,
// for the fast path), and its upload to the generic renderer (turned or mirrored pictures).
// Copies are made on first use; a copy not used for a while goes (on-screen sizes after a few
// frames, sources and uploads after some seconds), and all of a texture's copies go at once when
// the texture itself does (dropTexture).
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace stage {

class Texture2D;

class PictureCache {
public:
    // No upload is wider or taller: larger pictures are reduced first.
    static constexpr int kMaxTextureSide = 4096;

    // One part of a texture at one on-screen size.
    struct Scaled {
        SDL_Surface* surface = nullptr;  // ARGB8888, the on-screen size
        uint64_t lastFrame = 0;
        // Per row, runs of fully opaque / partly transparent pixels (fully transparent ones are
        // left out), as PixelRuns.h packs them; none for an opaque texture.
        std::vector<uint32_t> runs;
        std::vector<uint32_t> rowStart;
    };
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
        float scale = 1.f;  // uploaded size / picture size (pictures above kMaxTextureSide are reduced)
    };

    PictureCache() = default;
    ~PictureCache() { clear(); }
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The frame that uses what follows (copies unused for long go in trim()).
    void setFrame(uint64_t frame) { frame_ = frame; }

    // The part `src` (texture pixels, clamped to the texture) at w x h pixels, turned over left to
    // right when `mirrored` (each row of the plain copy reversed: a mirrored picture is the exact
    // mirror image of the plain one); null when nothing of the texture lies in src, the size is
    // empty or too wide for runs, or memory ran out.
    const Scaled* scaled(const Texture2D* texture, const Rect& src, int w, int h, bool mirrored = false);
    // The part `part` (view pixels, within `box`) of the picture `src` drawn over `box`, when the
    // whole would be larger than any copy: only that part at its on-screen size, each pixel the
    // texture pixel under its centre. Null as for scaled().
    const Scaled* scaledPart(const Texture2D* texture, const Rect& src, const PixelRect& box, const PixelRect& part);
    // The texture uploaded to `renderer`; null when it cannot be.
    const Uploaded* uploaded(SDL_Renderer* renderer, const Texture2D* texture);
    // A picture still on screen keeps its copies (its on-screen copy at the size of `onScreen`,
    // when given, or of its part `part` of it) whether or not it was drawn again.
    void keep(const Texture2D* texture, const Rect& src, const PixelRect* onScreen, const PixelRect* part,
              bool mirrored = false);

    // Ends a frame: copies unused for a while go.
    void trim();
    // The texture is gone: every copy of it goes now.
    void dropTexture(unsigned textureId);
    // Everything goes. Uploads belong to their renderer: clear before destroying it.
    void clear();

    size_t bytes() const;

private:
    struct Source {
        SDL_Surface* surface = nullptr;  // the texture's pixels as ARGB8888
        uint64_t lastFrame = 0;
    };
    struct ScaledKey {
        unsigned textureId;
        int x, y, w, h;     // the part, texture pixels
        int width, height;  // on screen
        // The part copied (a picture too large to copy whole): its offset in the on-screen box and
        // size; 0, 0, width, height for a whole copy.
        int partX = 0, partY = 0, partW = 0, partH = 0;
        bool mirrored = false;  // rows reversed
        bool operator==(const ScaledKey& o) const {
            return textureId == o.textureId && x == o.x && y == o.y && w == o.w && h == o.h && width == o.width &&
                   height == o.height && partX == o.partX && partY == o.partY && partW == o.partW && partH == o.partH &&
                   mirrored == o.mirrored;
        }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    static ScaledKey keyOf(const Texture2D* texture, const Rect& src, int w, int h);
    static ScaledKey partKeyOf(const Texture2D* texture, const Rect& src, const PixelRect& box, const PixelRect& part);
    Scaled& added(const ScaledKey& key, SDL_Surface* pixels, const Texture2D* texture);
    SDL_Surface* source(const Texture2D* texture);

    uint64_t frame_ = 0;
    std::unordered_map<unsigned, Source> sources_;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
    std::unordered_map<unsigned, Uploaded> uploads_;
};

}  // namespace stage
