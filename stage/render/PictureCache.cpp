/*
 * Serves pictures from three maps that share one clock, frame_, and stamp an entry with it on use.
 * A miss in scaled(), scaledPart() or uploaded() goes through source(), which converts the
 * texture's pixels, and derives its copy from that surface; the two on-screen paths then meet in
 * added(), which stores the result. The maps hold raw SDL pointers, so trim(), dropTexture() and
 * clear() free what an entry holds before removing it, and pointers handed out end there. Ages are
 * counted from frame_, so setFrame() comes before a frame's lookups and keep(), and trim() after
 * them.
 */
#include "stage/render/PictureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "stage/render/PixelRuns.h"
#include "stage/render/Texture2D.h"

namespace stage {

namespace {

constexpr uint64_t kSourceKeepFrames = 600;  // an unused picture copy lives this long
// The age is compared with >=: a copy last used in frame 10 survives trim() in frames 11 and 12
// and goes in frame 13.
constexpr uint64_t kScaledKeepFrames = 3;    // an unused on-screen-size copy lives this long
constexpr uint64_t kUploadKeepFrames = 600;
// The sweep runs when frame_ is a multiple of this, so a source last used in frame 610 is old
// enough at 1210 but goes at 1260.
constexpr uint64_t kSlowTrimFrames = 60;  // sources and uploads are looked over this often

// The pitch is used instead of width * 4 so that padding at the end of rows is counted too.
size_t surfaceBytes(const SDL_Surface* s) { return size_t(s->pitch) * size_t(s->h); }

}  // namespace

// Mixes the same fields that operator== compares. A field hashed here but not compared there would
// let equal keys hash differently and miss their entry.
size_t PictureCache::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.textureId;
    // Each value is widened through uint32_t, so a negative one does not spread its sign over the
    // upper half of h.
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.partX, k.partY, k.partW, k.partH, int(k.mirrored)})
        h = (h ^ uint32_t(v)) * 0x100000001B3ull;
    // Folds the upper bits down, because the bucket choice may depend on the low ones alone.
    return size_t(h ^ (h >> 29));
}

// Builds the key of a whole, unmirrored copy; callers set the mirrored flag or the part fields
// afterwards. Rounding to whole texels lets source rectangles that differ by tiny fractions share
// one copy.
PictureCache::ScaledKey PictureCache::keyOf(const Texture2D* texture, const Rect& src, int w, int h) {
    ScaledKey k{texture->getName(),
                int(std::lround(src.origin.x)),
                int(std::lround(src.origin.y)),
                int(std::lround(src.size.width)),
                int(std::lround(src.size.height)),
                w,
                h,
                0,
                0,
                w,
                h};
    // The origin is clamped first because the size limits depend on it: in a texture 100 wide, x
    // 90 and w 20 become x 90 and w 10. A part wholly to the right ends with w 0, which the
    // callers reject.
    k.x = std::clamp(k.x, 0, texture->getPixelsWide());
    k.y = std::clamp(k.y, 0, texture->getPixelsHigh());
    k.w = std::clamp(k.w, 0, texture->getPixelsWide() - k.x);
    k.h = std::clamp(k.h, 0, texture->getPixelsHigh() - k.y);
    return k;
}

SDL_Surface* PictureCache::source(const Texture2D* texture) {
    auto it = sources_.find(texture->getName());
    if (it != sources_.end()) {
        it->second.lastFrame = frame_;
        return it->second.surface;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    // Wraps the texture's own pixels without copying them, so freeing this surface leaves them
    // alone; the const_cast is there because SDL takes a non-const pointer.
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture->getPixels().data()), w, h, 32,
                                                           w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!rgba) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rgba, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rgba);
    if (!argb) return nullptr;
    // A surface with alpha blends by default, which would mix pixels into the target in scaled()
    // instead of copying their alpha.
    SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
    sources_[texture->getName()] = Source{argb, frame_};
    return argb;
}

const PictureCache::Scaled* PictureCache::scaled(const Texture2D* texture, const Rect& src, int w, int h,
                                                 bool mirrored) {
    ScaledKey key = keyOf(texture, src, w, h);
    key.mirrored = mirrored;
    // Checked before the lookup, so no entry exists for an empty part or a width the runs cannot
    // hold.
    if (key.w <= 0 || key.h <= 0 || w <= 0 || h <= 0 || w >= kMaxRunWidth) return nullptr;
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    SDL_Surface* base = source(texture);
    if (!base) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_Rect s{key.x, key.y, key.w, key.h};
    SDL_Rect d{0, 0, w, h};
    if (s.w == w && s.h == h) {
        // Sizes match, so the pixels are copied without any filtering.
        SDL_BlitSurface(base, &s, out, &d);  // blend mode none: a plain copy
    } else if (SDL_SoftStretchLinear(base, &s, out, &d) != 0) {
        // Falls back to the unfiltered stretch when the linear one reports failure.
        SDL_SoftStretch(base, &s, out, &d);
    }
    // Reversal comes after scaling and before added(), because the runs encoded there must
    // describe the final pixel order.
    if (mirrored) {
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch));
            std::reverse(row, row + w);
        }
    }
    return &added(key, out, texture);
}

// Takes ownership of the surface. Callers come here only after a failed lookup; an existing
// entry's surface would be overwritten without being freed.
PictureCache::Scaled& PictureCache::added(const ScaledKey& key, SDL_Surface* pixels, const Texture2D* texture) {
    Scaled& entry = scaled_[key];
    entry.surface = pixels;
    entry.lastFrame = frame_;
    if (!texture->isOpaque())
        encodeAlphaRuns(static_cast<const uint32_t*>(pixels->pixels), size_t(pixels->pitch), pixels->w, pixels->h,
                        entry.runs, entry.rowStart);
    return entry;
}

// The key keeps the full box size as well as the part, since the box sets the scale. With a box
// from x 100 to 1100 and a part from 300 to 500, width is 1000, partX 200 and partW 200.
PictureCache::ScaledKey PictureCache::partKeyOf(const Texture2D* texture, const Rect& src, const PixelRect& box,
                                                const PixelRect& part) {
    ScaledKey k = keyOf(texture, src, box.x1 - box.x0, box.y1 - box.y0);
    k.partX = part.x0 - box.x0;
    k.partY = part.y0 - box.y0;
    k.partW = part.x1 - part.x0;
    k.partH = part.y1 - part.y0;
    return k;
}

const PictureCache::Scaled* PictureCache::scaledPart(const Texture2D* texture, const Rect& src, const PixelRect& box,
                                                     const PixelRect& part) {
    const ScaledKey key = partKeyOf(texture, src, box, part);
    if (key.w <= 0 || key.h <= 0 || key.width <= 0 || key.height <= 0 || !box.contains(part) || part.empty() ||
        key.partW >= kMaxRunWidth)
        return nullptr;
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    SDL_Surface* base = source(texture);
    if (!base) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, key.partW, key.partH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Source pixel of each column and row: the one under the on-screen pixel's centre.
    const double sx = double(key.w) / double(key.width), sy = double(key.h) / double(key.height);
    // Columns are worked out once and reused for each row. For 100 texels over a box 1000 wide, sx
    // is 0.1, so partX 200 starts at int(200.5 * 0.1) = texel 20. Counting from the box keeps
    // neighbouring parts in step; the clamp guards against rounding past the edge.
    std::vector<int> columns(size_t(key.partW));
    for (int i = 0; i < key.partW; ++i)
        columns[size_t(i)] = std::clamp(key.x + int((double(key.partX + i) + 0.5) * sx), key.x, key.x + key.w - 1);
    for (int j = 0; j < key.partH; ++j) {
        const int row = std::clamp(key.y + int((double(key.partY + j) + 0.5) * sy), key.y, key.y + key.h - 1);
        const auto* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(base->pixels) +
                                                             size_t(row) * size_t(base->pitch));
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + size_t(j) * size_t(out->pitch));
        for (int i = 0; i < key.partW; ++i) to[i] = from[columns[size_t(i)]];
    }
    return &added(key, out, texture);
}

// Entries are found by texture id alone, so one cache serves one renderer until clear().
const PictureCache::Uploaded* PictureCache::uploaded(SDL_Renderer* renderer, const Texture2D* texture) {
    auto it = uploads_.find(texture->getName());
    if (it != uploads_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    float scale = 1.f;
    SDL_Surface* base = source(texture);
    if (!base) return nullptr;
    SDL_Surface* up = base;
    if (w > kMaxTextureSide || h > kMaxTextureSide) {
        // One factor for both sides keeps the proportions: 8192 x 2048 gives 0.5 and an upload of
        // 4096 x 1024. The minimum of 1 below keeps a very thin picture from shrinking to nothing.
        scale = float(kMaxTextureSide) / float(std::max(w, h));
        int sw = std::max(1, int(w * scale)), sh = std::max(1, int(h * scale));
        up = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!up) return nullptr;
        SDL_Rect d{0, 0, sw, sh};
        SDL_SoftStretchLinear(base, nullptr, up, &d);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, up);
    size_t bytes = size_t(up->w) * up->h * 4;
    // The size is read before this, as up may be gone afterwards. When nothing was reduced, up is
    // the surface owned by sources_ and must stay.
    if (up != base) SDL_FreeSurface(up);
    if (!t) return nullptr;
    return &(uploads_[texture->getName()] = Uploaded{t, frame_, bytes, scale});
}

// Refreshes stamps only and creates nothing, so a copy that is already gone is made again at its
// next lookup.
void PictureCache::keep(const Texture2D* texture, const Rect& src, const PixelRect* onScreen, const PixelRect* part,
                        bool mirrored) {
    const unsigned id = texture->getName();
    if (auto it = uploads_.find(id); it != uploads_.end()) it->second.lastFrame = frame_;
    if (auto it = sources_.find(id); it != sources_.end()) it->second.lastFrame = frame_;
    if (!onScreen) return;
    ScaledKey key = part ? partKeyOf(texture, src, *onScreen, *part)
                         : keyOf(texture, src, onScreen->x1 - onScreen->x0, onScreen->y1 - onScreen->y0);
    // scaledPart() never makes mirrored copies, so a part's key must leave the flag off to match.
    key.mirrored = mirrored && !part;
    auto it = scaled_.find(key);
    if (it != scaled_.end()) it->second.lastFrame = frame_;
}

void PictureCache::trim() {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastFrame >= kScaledKeepFrames) {
            SDL_FreeSurface(it->second.surface);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame_ % kSlowTrimFrames != 0) return;
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (frame_ - it->second.lastFrame >= kSourceKeepFrames) {
            SDL_FreeSurface(it->second.surface);
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (frame_ - it->second.lastFrame >= kUploadKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

// Lookups go by id, so any copy left behind would be returned for a later texture that got the
// same id.
void PictureCache::dropTexture(unsigned textureId) {
    if (auto it = sources_.find(textureId); it != sources_.end()) {
        SDL_FreeSurface(it->second.surface);
        sources_.erase(it);
    }
    if (auto it = uploads_.find(textureId); it != uploads_.end()) {
        SDL_DestroyTexture(it->second.texture);
        uploads_.erase(it);
    }
    // On-screen copies live a few frames only, so there are few to look through.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->first.textureId == textureId) {
            SDL_FreeSurface(it->second.surface);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::clear() {
    for (auto& kv : uploads_) SDL_DestroyTexture(kv.second.texture);
    uploads_.clear();
    for (auto& kv : sources_) SDL_FreeSurface(kv.second.surface);
    sources_.clear();
    for (auto& kv : scaled_) SDL_FreeSurface(kv.second.surface);
    scaled_.clear();
}

// Counts pixel memory: uploads at four bytes a pixel, surfaces by their pitch. The run lists of
// on-screen copies are not included.
size_t PictureCache::bytes() const {
    size_t n = 0;
    for (auto& kv : uploads_) n += kv.second.bytes;
    for (auto& kv : sources_) n += surfaceBytes(kv.second.surface);
    for (auto& kv : scaled_) n += surfaceBytes(kv.second.surface);
    return n;
}

}  // namespace stage
