/*
 * Picks the glyph size each text is drawn from and supplies colour glyphs at their on-screen size.
 * Entries are stamped with frame_ when used, and trim() drops those whose stamp is too old. So
 * setFrame() comes before a frame's lookups and trim() after them. Frame numbers must not run
 * backwards: the age is an unsigned difference and would wrap to a huge one.
 */
#include "stage/render/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stage/render/GlyphCache.h"
#include "stage/render/Canvas.h"

namespace stage {

namespace {

constexpr uint64_t kTextStateKeepFrames = 60;  // a text not drawn for this long is forgotten
constexpr uint64_t kColorCopyKeepFrames = 3;   // an unused colour glyph copy lives this long

}  // namespace

TextCache::TextSize TextCache::rasterSize(const TextRun& run, int wantPx, int wantHdpi) {
    const TextSize exact{wantPx, wantHdpi};
    if (run.source == nullptr) return exact;
    TextState& st = states_[run.source];
    // The tolerance is a share of the wanted size: drawn at 40, a wanted 47 passes (700 <= 705)
    // and 48 does not (800 > 720).
    auto near = [](int have, int want) { return std::abs(have - want) * 100 <= want * kStretchPercent; };
    if (st.lastFrame == 0 || st.fontId != run.fontId || st.fontSize != run.fontSize || !near(st.size.px, wantPx) ||
        !near(st.size.hdpi, wantHdpi)) {
        st.size = exact;  // new, or too far from what it was drawn at: rasterise
        st.steady = 0;
    } else if (wantPx != st.size.px || wantHdpi != st.size.hdpi) {
        // Changing size (a scale animation): draw from the glyphs it has until the size holds.
        st.steady = (wantPx == st.last.px && wantHdpi == st.last.hdpi) ? st.steady + 1 : 1;
        // The first frame at a new size counts as 1, so a size that holds is rasterised on its
        // eighth frame in a row.
        if (st.steady >= kSteadyFrames) st.size = exact;
    }
    st.fontId = run.fontId;
    st.fontSize = run.fontSize;
    st.last = exact;
    st.lastFrame = frame_;
    return st.size;
}

// A colour glyph (an emoji) at its on-screen size, ARGB: the stored pixels stretched once
// (bilinear, on alpha-weighted colours) into a copy kept while frames use it.
const std::vector<uint32_t>* TextCache::colorGlyphPixels(uint64_t key, const GlyphBitmap& g) {
    if (g.srcWidth == g.width && g.srcHeight == g.height) return &g.argb;
    auto it = colorGlyphs_.find(key);
    if (it != colorGlyphs_.end()) {
        it->second.lastFrame = frame_;
        return &it->second.pixels;
    }
    if (g.srcWidth <= 0 || g.srcHeight <= 0) return nullptr;
    ColorCopy copy;
    copy.lastFrame = frame_;
    copy.pixels.assign(size_t(g.width) * g.height, 0);
    const float fx = float(g.srcWidth) / float(g.width), fy = float(g.srcHeight) / float(g.height);
    // Enlarging puts border samples outside the picture (x = -1, for instance), so they are
    // clamped to the edge pixels.
    auto at = [&](int x, int y) {
        return g
            .argb[size_t(std::clamp(y, 0, g.srcHeight - 1)) * g.srcWidth + size_t(std::clamp(x, 0, g.srcWidth - 1))];
    };
    for (int y = 0; y < g.height; ++y) {
        // Pixel centres are matched: from 4 rows to 2, row 0 gives 0.5 * 2 - 0.5 = 0.5, an equal
        // mix of source rows 0 and 1.
        const float sy = (float(y) + 0.5f) * fy - 0.5f;
        const int iy = int(std::floor(sy));
        const uint32_t wy = uint32_t(std::lround((sy - float(iy)) * 256.f));
        for (int x = 0; x < g.width; ++x) {
            const float sx = (float(x) + 0.5f) * fx - 0.5f;
            const int ix = int(std::floor(sx));
            const uint32_t wx = uint32_t(std::lround((sx - float(ix)) * 256.f));
            const uint32_t p[4] = {at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1)};
            const uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
            uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
            for (int k = 0; k < 4; ++k) {
                const uint64_t pa = uint64_t(p[k] >> 24) * w[k];
                sa += pa;
                sr += ((p[k] >> 16) & 0xFF) * pa;
                sg += ((p[k] >> 8) & 0xFF) * pa;
                sb += (p[k] & 0xFF) * pa;
            }
            if (sa == 0) continue;
            // The weights sum to 65536, hence the shift. Dividing by the summed alpha undoes the
            // weighting: opaque red mixed equally with a clear pixel gives alpha 127 and still red
            // 255.
            copy.pixels[size_t(y) * g.width + x] = (uint32_t(std::min<uint64_t>(255, sa >> 16)) << 24) |
                                                   (uint32_t(sr / sa) << 16) | (uint32_t(sg / sa) << 8) |
                                                   uint32_t(sb / sa);
        }
    }
    // Later insertions leave this pointer valid, as unordered_map does not move its elements;
    // erasing the entry in trim() or clear() ends it.
    return &(colorGlyphs_[key] = std::move(copy)).pixels;
}

void TextCache::trim() {
    for (auto it = states_.begin(); it != states_.end();) {
        if (frame_ - it->second.lastFrame >= kTextStateKeepFrames)
            it = states_.erase(it);
        else
            ++it;
    }
    for (auto it = colorGlyphs_.begin(); it != colorGlyphs_.end();) {
        // A copy last used in frame 10 outlives the trims of frames 11 and 12 and goes in frame
        // 13.
        if (frame_ - it->second.lastFrame >= kColorCopyKeepFrames)
            it = colorGlyphs_.erase(it);
        else
            ++it;
    }
}

void TextCache::clear() {
    states_.clear();
    colorGlyphs_.clear();
}

size_t TextCache::bytes() const {
    size_t n = 0;
    for (auto& kv : colorGlyphs_) n += kv.second.pixels.capacity() * sizeof(uint32_t);
    return n;
}

}  // namespace stage
