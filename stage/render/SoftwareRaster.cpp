#include "stage/render/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "stage/render/GlyphCache.h"
#include "stage/render/PixelRuns.h"
#include "stage/render/ScreenGeometry.h"
#include "stage/render/TextCache.h"

namespace stage {

namespace {

inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// One colour at alpha a over d: every channel div255(s * a + d * (255 - a)). Red and blue are
// worked in two 16-bit lanes of one word (no lane can carry into the other: each stays below
// 65281 through the rounding), green on its own.
inline uint32_t blendPixel(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t ia = 255 - a;
    uint32_t rb = ((r << 16) | b) * a + (d & 0x00FF00FFu) * ia;
    uint32_t gg = g * a + ((d >> 8) & 0xFFu) * ia;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    gg = ((gg + 1 + (gg >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (gg << 8);
}

// blendPixel with the source already multiplied by its alpha, red and blue packed in one word
// (srcRB = (r * a) << 16 | b * a) and green in another (srcG = g * a): the same result, in fewer
// steps, for a span of one colour at one alpha.
inline uint32_t blendPremultiplied(uint32_t d, uint32_t srcRB, uint32_t srcG, uint32_t ia) {
    uint32_t rb = srcRB + ((d >> 16) & 0xFF) * ia * 0x10000u + (d & 0xFF) * ia;  // two 16-bit lanes
    uint32_t g = srcG + ((d >> 8) & 0xFF) * ia;
    rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    g = ((g + 1 + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
}

}  // namespace

void fillLongPixels(uint32_t* d, size_t n, uint32_t v) {
    // The C library's wide-character fill is a 32-bit pattern fill, vectorised where the
    // library can; a plain loop is not, at the build's optimisation level.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wmemset fills 32-bit words");
    std::wmemset(reinterpret_cast<wchar_t*>(d), static_cast<wchar_t>(v), n);
}

// ---------------------------------------------------------------------------------------------
// Pictures and rectangles

// Rows copied, or the picture's runs: opaque ones copied (untinted), the rest blended.
void drawPictureRows(const PixelTarget& to, const RunPicture& picture, const PixelRect& box, const PixelRect& vis,
                     bool copyRows, const Color4B& tint) {
    const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255;
    const std::vector<uint32_t>& runs = *picture.runs;
    const std::vector<uint32_t>& rowStart = *picture.rowStart;
    const int ox = vis.x0 - box.x0, oy = vis.y0 - box.y0, n = vis.x1 - vis.x0;
    for (int y = vis.y0; y < vis.y1; ++y) {
        auto* d = to.row(y) + vis.x0;
        const int sy = oy + y - vis.y0;
        const auto* p = reinterpret_cast<const uint32_t*>(picture.pixels + size_t(sy) * size_t(picture.pitch)) + ox;
        if (copyRows) {
            std::memcpy(d, p, size_t(n) * 4);
            continue;
        }
        auto blendSpan = [&](int from, int until) {
            for (int x = from; x < until; ++x) {
                uint32_t sp = p[x];
                uint32_t a = sp >> 24;
                if (tint.a != 255) a = div255(a * tint.a);
                if (a == 0) continue;
                uint32_t r = (sp >> 16) & 0xFF, g = (sp >> 8) & 0xFF, b = sp & 0xFF;
                if (!plain) {
                    r = div255(r * tint.r);
                    g = div255(g * tint.g);
                    b = div255(b * tint.b);
                }
                d[x] = a == 255 ? (0xFF000000u | (r << 16) | (g << 8) | b) : blendPixel(d[x], r, g, b, a);
            }
        };
        if (rowStart.empty()) {
            blendSpan(0, n);
            continue;
        }
        for (uint32_t k = rowStart[size_t(sy)]; k < rowStart[size_t(sy) + 1]; ++k) {
            const uint32_t run = runs[k];
            int rx0 = runBegin(run) - ox, rx1 = runEnd(run) - ox;
            rx0 = std::max(rx0, 0);
            rx1 = std::min(rx1, n);
            if (rx1 <= rx0) continue;
            if (!runIsPartial(run) && plain && tint.a == 255)
                copyPixels(d + rx0, p + rx0, size_t(rx1 - rx0));
            else
                blendSpan(rx0, rx1);
        }
    }
}

void blendRect(const PixelTarget& to, const PixelRect& vis, const Color4B& color) {
    for (int y = vis.y0; y < vis.y1; ++y) {
        auto* d = to.row(y);
        for (int x = vis.x0; x < vis.x1; ++x) d[x] = blendPixel(d[x], color.r, color.g, color.b, color.a);
    }
}

// ---------------------------------------------------------------------------------------------
// Glyphs

void blendGlyph(const PixelTarget& to, const GlyphBitmap& g, int gx, int gy, const Color4B& color,
                const PixelRect& clip) {
    int x0 = std::max(gx, clip.x0), y0 = std::max(gy, clip.y0);
    int x1 = std::min(gx + g.width, clip.x1), y1 = std::min(gy + g.height, clip.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const uint32_t r = color.r, gg = color.g, b = color.b, ca = color.a;
    const uint32_t solid = 0xFF000000u | (r << 16) | (gg << 8) | b;
    const uint32_t srcRB = (r * ca) << 16 | (b * ca), srcG = gg * ca;
    const int cx0 = x0 - gx, cx1 = x1 - gx;  // visible columns of the glyph
    for (int y = y0; y < y1; ++y) {
        const int row = y - gy;
        const uint8_t* c = g.coverage.data() + size_t(row) * g.width;
        auto* d = to.row(y) + gx;
        // The runs are in order along the row: start at the first that ends past the clip's left.
        const uint32_t* first = g.runs.data() + g.rowStart[size_t(row)];
        const uint32_t* last = g.runs.data() + g.rowStart[size_t(row) + 1];
        if (cx0 > 0) first = std::partition_point(first, last, [cx0](uint32_t run) { return runEnd(run) <= cx0; });
        for (const uint32_t* it = first; it != last; ++it) {
            const uint32_t run = *it;
            if (runBegin(run) >= cx1) break;
            const int rx0 = std::max(runBegin(run), cx0), rx1 = std::min(runEnd(run), cx1);
            if (rx1 <= rx0) continue;
            if (!runIsPartial(run)) {  // full coverage: one colour at the text's alpha
                if (ca == 255) {
                    fillPixels(d + rx0, size_t(rx1 - rx0), solid);
                } else {
                    for (int x = rx0; x < rx1; ++x) d[x] = blendPremultiplied(d[x], srcRB, srcG, 255 - ca);
                }
                continue;
            }
            for (int x = rx0; x < rx1; ++x) {
                uint32_t a = c[x];
                if (ca != 255) a = div255(a * ca);
                if (a == 0) continue;
                d[x] = a == 255 ? solid : blendPixel(d[x], r, gg, b, a);
            }
        }
    }
}

namespace {

// The coverage of one view row of the placed glyphs over view pixels [x0, x1), into `row` (zero
// past them). False when no glyph reaches the row.
bool coverageRow(const std::vector<PlacedBitmap>& glyphs, int y, int x0, int x1, std::vector<uint8_t>& row) {
    std::fill(row.begin(), row.end(), uint8_t(0));
    bool any = false;
    for (const PlacedBitmap& p : glyphs) {
        const GlyphBitmap& g = *p.glyph;
        if (y < p.y || y >= p.y + g.height) continue;
        const int from = std::max(p.x, x0), until = std::min(p.x + g.width, x1);
        if (until <= from) continue;
        std::memcpy(row.data() + (from - x0), g.coverage.data() + size_t(y - p.y) * size_t(g.width) + (from - p.x),
                    size_t(until - from));
        any = true;
    }
    return any;
}

}  // namespace

void moveGlyphs(const PixelTarget& to, const std::vector<PlacedBitmap>& was, const std::vector<PlacedBitmap>& is,
                const Color4B& color, const Color4B& background, const PixelRect& clip, MovedGlyphScratch& scratch) {
    const uint32_t r = color.r, gg = color.g, b = color.b;
    const uint32_t bg = 0xFF000000u | (uint32_t(background.r) << 16) | (uint32_t(background.g) << 8) | background.b;
    // Over the background, a pixel's value depends on its coverage alone, as blendGlyph gives it.
    uint32_t over[256];
    over[0] = bg;
    for (uint32_t a = 1; a < 255; ++a) over[a] = blendPixel(bg, r, gg, b, a);
    over[255] = 0xFF000000u | (r << 16) | (gg << 8) | b;
    PixelRect reach{clip.x1, clip.y1, clip.x0, clip.y0};
    for (const auto* list : {&was, &is})
        for (const PlacedBitmap& p : *list) {
            reach.x0 = std::min(reach.x0, p.x);
            reach.y0 = std::min(reach.y0, p.y);
            reach.x1 = std::max(reach.x1, p.x + p.glyph->width);
            reach.y1 = std::max(reach.y1, p.y + p.glyph->height);
        }
    reach = reach.intersection(clip);
    if (reach.empty()) return;
    // Compared 8 pixels at a time; the rows' tails are zero in both.
    constexpr int kGroup = 8;
    const int n = reach.x1 - reach.x0;
    const size_t padded = size_t((n + kGroup - 1) / kGroup * kGroup);
    constexpr int kAhead = MovedGlyphScratch::kAhead;
    scratch.was.resize(padded);
    for (int k = 0; k < kAhead; ++k) scratch.is[k].resize(padded);
    // Compares row y, keeps its groups of changed pixels and asks for their memory.
    auto compare = [&](int y) {
        std::vector<uint8_t>& now = scratch.is[y % kAhead];
        std::vector<int>& groups = scratch.groups[y % kAhead];
        groups.clear();
        const bool had = coverageRow(was, y, reach.x0, reach.x1, scratch.was);
        const bool has = coverageRow(is, y, reach.x0, reach.x1, now);
        if (!had && !has) return;
        const uint8_t* o = scratch.was.data();
        const uint8_t* c = now.data();
        const uint32_t* d = to.row(y) + reach.x0;
        for (int x = 0; x < n; x += kGroup) {
            uint64_t wo, wc;
            std::memcpy(&wo, o + x, sizeof wo);
            std::memcpy(&wc, c + x, sizeof wc);
            if (wo == wc) continue;
            groups.push_back(x);
            __builtin_prefetch(d + x, 1);
        }
    };
    // Writes the changed groups of row y.
    auto write = [&](int y) {
        const uint8_t* c = scratch.is[y % kAhead].data();
        uint32_t* d = to.row(y) + reach.x0;
        for (const int x : scratch.groups[y % kAhead]) {
            const int m = std::min(kGroup, n - x);
            for (int k = 0; k < m; ++k) d[x + k] = over[c[x + k]];
        }
    };
    for (int y = reach.y0; y < reach.y1 + kAhead - 1; ++y) {
        if (y < reach.y1) compare(y);
        if (y - (kAhead - 1) >= reach.y0) write(y - (kAhead - 1));
    }
}

void blendGlyphMirrored(const PixelTarget& to, const GlyphBitmap& g, int gx, int gy, const Color4B& color,
                        const PixelRect& clip) {
    const int x0 = std::max(gx, clip.x0), y0 = std::max(gy, clip.y0);
    const int x1 = std::min(gx + g.width, clip.x1), y1 = std::min(gy + g.height, clip.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const uint32_t r = color.r, gg = color.g, b = color.b, ca = color.a;
    const uint32_t solid = 0xFF000000u | (r << 16) | (gg << 8) | b;
    const uint32_t srcRB = (r * ca) << 16 | (b * ca), srcG = gg * ca;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* c = g.coverage.data() + size_t(y - gy) * g.width;
        auto* d = to.row(y);
        for (int x = x0; x < x1; ++x) {
            const uint32_t cover = c[g.width - 1 - (x - gx)];
            if (cover == 0) continue;
            // As blendGlyph treats a fully covered pixel and a partly covered one.
            if (cover == 255) {
                d[x] = ca == 255 ? solid : blendPremultiplied(d[x], srcRB, srcG, 255 - ca);
                continue;
            }
            const uint32_t a = ca != 255 ? div255(cover * ca) : cover;
            if (a == 0) continue;
            d[x] = a == 255 ? solid : blendPixel(d[x], r, gg, b, a);
        }
    }
}

namespace {

// The part [u0, u1) x [v0, v1) of a glyph's bitmap that `part` asks for, the map back from view
// pixels to bitmap points, and the view pixels (within `clip`) that can show it. False when
// nothing shows: an empty part, a map that squashes it to nothing, or a box outside the clip.
struct MappedPart {
    float u0, u1, v0, v1;
    AffineTransform fromView;
    PixelRect box;
};

bool mapGlyphPart(const PixelTarget& to, const GlyphBitmap& g, const AffineTransform& toView, const Rect& part,
                  const PixelRect& clip, MappedPart& m) {
    m.u0 = std::max(0.f, part.getMinX());
    m.u1 = std::min(float(g.width), part.getMaxX());
    m.v0 = std::max(0.f, part.getMinY());
    m.v1 = std::min(float(g.height), part.getMaxY());
    if (m.u1 <= m.u0 || m.v1 <= m.v0) return false;
    if (std::fabs(toView.a * toView.d - toView.b * toView.c) < 1e-12f) return false;  // squashed to nothing
    m.fromView = toView.inverse();
    PixelRect box = snap(toScreen(toView, Rect(m.u0, m.v0, m.u1 - m.u0, m.v1 - m.v0), to.height));
    // toScreen flips y for scene coordinates; toView already gives view rows, so flip back.
    m.box = PixelRect{std::max(box.x0 - 1, clip.x0), std::max(to.height - box.y1 - 1, clip.y0),
                      std::min(box.x1 + 1, clip.x1), std::min(to.height - box.y0 + 1, clip.y1)};
    return !m.box.empty();
}

}  // namespace

// Blends the part [u0, u1) x [v0, v1) of a glyph (its bitmap's pixels, v down from the top)
// through `toView`, which maps a bitmap point to view pixels (origin top left): a turned, scaled
// or stretched glyph drawn from the cached bitmap. Only the pixels inside the glyph's
// parallelogram are visited, each taking the coverage of the bitmap pixel under its centre.
void blendGlyphMapped(const PixelTarget& to, const GlyphBitmap& g, const AffineTransform& toView, const Rect& part,
                      const Color4B& color, const PixelRect& clip, MappedGlyphScratch& scratch) {
    MappedPart m;
    if (!mapGlyphPart(to, g, toView, part, clip, m)) return;
    const float u0 = m.u0, u1 = m.u1, v0 = m.v0, v1 = m.v1;
    const AffineTransform& fromView = m.fromView;
    const PixelRect& box = m.box;

    constexpr float kOne = 65536.f;  // 16.16 fixed point
    const int32_t du = int32_t(std::lround(fromView.a * kOne)), dv = int32_t(std::lround(fromView.b * kOne));
    const int32_t uMin = int32_t(std::ceil(u0 * kOne)), uMax = int32_t(std::ceil(u1 * kOne)) - 1;
    const int32_t vMin = int32_t(std::ceil(v0 * kOne)), vMax = int32_t(std::ceil(v1 * kOne)) - 1;
    const uint32_t r = color.r, gg = color.g, b = color.b, ca = color.a;
    const uint32_t solid = 0xFF000000u | (r << 16) | (gg << 8) | b;
    const uint8_t* cov = g.coverage.data();
    const int n = box.x1 - box.x0;
    // The pixels k of a row (0 .. n-1) whose fixed-point coordinate start + k * step lies in
    // [lo, hi]: narrows [k0, k1].
    auto narrow = [n](int64_t start, int64_t step, int64_t lo, int64_t hi, int& k0, int& k1) {
        if (step == 0) {
            if (start < lo || start > hi) k1 = -1;
            return;
        }
        auto floorDiv = [](int64_t p, int64_t q) { return p / q - ((p % q != 0) && ((p < 0) != (q < 0))); };
        auto ceilDiv = [&](int64_t p, int64_t q) { return -floorDiv(-p, q); };
        int64_t a, z;
        if (step > 0) {
            a = ceilDiv(lo - start, step);
            z = floorDiv(hi - start, step);
        } else {
            a = ceilDiv(hi - start, step);
            z = floorDiv(lo - start, step);
        }
        k0 = int(std::max<int64_t>(k0, std::max<int64_t>(a, 0)));
        k1 = int(std::min<int64_t>(k1, std::min<int64_t>(z, n - 1)));
    };
    // Each row's pixels inside the glyph, and the bitmap coordinate of its first one.
    using RowSpan = MappedGlyphScratch::Row;
    std::vector<RowSpan>& rows = scratch.rows;
    rows.assign(size_t(box.y1 - box.y0), RowSpan{0, -1, 0, 0});
    for (int y = box.y0; y < box.y1; ++y) {
        const Vec2 first = fromView.apply(Vec2(float(box.x0) + 0.5f, float(y) + 0.5f));
        const int64_t us = std::llround(double(first.x) * kOne), vs = std::llround(double(first.y) * kOne);
        int k0 = 0, k1 = n - 1;
        narrow(us, du, uMin, uMax, k0, k1);
        narrow(vs, dv, vMin, vMax, k0, k1);
        if (k1 < k0) continue;
        // Within the bitmap from here on, so 32 bits hold every coordinate.
        rows[size_t(y - box.y0)] = RowSpan{k0, k1, int32_t(us + int64_t(k0) * du), int32_t(vs + int64_t(k0) * dv)};
    }
    auto rowPixels = [&](int y) { return to.row(y) + box.x0; };
    const uint32_t srcRB = (r * ca) << 16 | (b * ca), srcG = gg * ca;
    auto blendSample = [&](uint32_t* d, uint32_t a) {
        if (ca != 255) a = div255(a * ca);
        *d = a == 255 ? solid : blendPixel(*d, r, gg, b, a);
    };

    if (dv == 0) {
        // Not turned: a row of the view reads one row of the bitmap, whose runs say where the
        // ink is, so empty pixels are skipped and fully covered ones filled.
        for (int y = box.y0; y < box.y1; ++y) {
            const RowSpan& span = rows[size_t(y - box.y0)];
            if (span.k1 < span.k0) continue;
            const int iv = span.v >> 16;
            uint32_t* d = rowPixels(y);
            const uint8_t* c = cov + size_t(iv) * size_t(g.width);
            for (uint32_t i = g.rowStart[size_t(iv)]; i < g.rowStart[size_t(iv) + 1]; ++i) {
                const uint32_t run = g.runs[i];
                int k0 = span.k0, k1 = span.k1;
                narrow(int64_t(span.u) - int64_t(span.k0) * du, du, int64_t(runBegin(run)) << 16,
                       (int64_t(runEnd(run)) << 16) - 1, k0, k1);
                if (k1 < k0) continue;
                if (!runIsPartial(run)) {
                    if (ca == 255)
                        fillPixels(d + k0, size_t(k1 + 1 - k0), solid);
                    else
                        for (int k = k0; k <= k1; ++k) d[k] = blendPremultiplied(d[k], srcRB, srcG, 255 - ca);
                    continue;
                }
                int32_t u = span.u + (k0 - span.k0) * du;
                for (int k = k0; k <= k1; ++k, u += du)
                    if (uint32_t a = c[u >> 16]) blendSample(d + k, a);
            }
        }
        return;
    }
    // Turned: the bitmap is read along slanted lines, so the view is walked in strips a few
    // dozen pixels wide, within which consecutive rows read neighbouring bitmap pixels.
    constexpr int kStrip = 64;
    // Tiles can be used while a chunk of pixels stays within two tiles each way: steps of at most
    // one bitmap pixel.
    constexpr int kChunk = 8;
    constexpr int tileShift = 16 + GlyphBitmap::kTileShift;
    const bool tiled = !g.tiles.empty() && std::abs(du) <= 65536 && std::abs(dv) <= 65536;
    const uint8_t* const tileRows = g.tiles.data();
    const size_t tilesWide = size_t(g.tilesWide());
    std::vector<const uint8_t*>& lines = scratch.lines;
    lines.resize(size_t(g.height));
    for (int i = 0; i < g.height; ++i) lines[size_t(i)] = cov + size_t(i) * size_t(g.width);
    for (int s0 = 0; s0 < n; s0 += kStrip) {
        const int s1 = std::min(n - 1, s0 + kStrip - 1);
        for (int y = box.y0; y < box.y1; ++y) {
            const RowSpan& span = rows[size_t(y - box.y0)];
            const int k0 = std::max(span.k0, s0), k1 = std::min(span.k1, s1);
            if (k1 < k0) continue;
            uint32_t* d = rowPixels(y) + k0;
            uint32_t* const end = rowPixels(y) + k1 + 1;
            // Inside the bitmap every coordinate is positive: unsigned arithmetic (wrapping
            // for a negative step) indexes without sign extension.
            uint32_t u = uint32_t(span.u + (k0 - span.k0) * du), v = uint32_t(span.v + (k0 - span.k0) * dv);
            const uint32_t su = uint32_t(du), sv = uint32_t(dv);
            if (ca == 255 && tiled) {
                // Eight pixels at a time: where the glyph's tiles around them are all empty they
                // are skipped, where all fully covered they are filled without reading the bitmap.
                while (end - d >= kChunk) {
                    const uint32_t ue = u + (kChunk - 1) * su, ve = v + (kChunk - 1) * sv;
                    const uint8_t* row0 = tileRows + size_t(v >> tileShift) * tilesWide;
                    const uint8_t* row1 = tileRows + size_t(ve >> tileShift) * tilesWide;
                    const uint32_t c0 = u >> tileShift, c1 = ue >> tileShift;
                    const uint32_t any = row0[c0] | row0[c1] | row1[c0] | row1[c1];
                    const uint32_t all = row0[c0] & row0[c1] & row1[c0] & row1[c1];
                    if (any == GlyphBitmap::kTileEmpty) {
                        // nothing to draw
                    } else if (all == GlyphBitmap::kTileFull) {
                        std::fill(d, d + kChunk, solid);
                    } else {
                        uint32_t pu = u, pv = v;
                        for (int i = 0; i < kChunk; ++i, pu += su, pv += sv) {
                            const uint32_t a = lines[pv >> 16][pu >> 16];
                            if (a != 0) d[i] = a == 255 ? solid : blendPixel(d[i], r, gg, b, a);
                        }
                    }
                    d += kChunk;
                    u = ue + su;
                    v = ve + sv;
                }
            }
            if (ca == 255) {
                for (; d < end; ++d, u += su, v += sv) {
                    const uint32_t a = lines[v >> 16][u >> 16];
                    if (a == 0) continue;
                    *d = a == 255 ? solid : blendPixel(*d, r, gg, b, a);
                }
            } else {
                for (; d < end; ++d, u += su, v += sv)
                    if (uint32_t a = lines[v >> 16][u >> 16]) blendSample(d, a);
            }
        }
    }
}

// A colour glyph at its pixel position, blended with the opacity only (no tint).
void blendColorGlyph(const PixelTarget& to, TextCache& copies, uint64_t key, const GlyphBitmap& g, int gx, int gy,
                     uint8_t opacity, const PixelRect& clip) {
    int x0 = std::max(gx, clip.x0), y0 = std::max(gy, clip.y0);
    int x1 = std::min(gx + g.width, clip.x1), y1 = std::min(gy + g.height, clip.y1);
    if (x1 <= x0 || y1 <= y0) return;
    const std::vector<uint32_t>* px = copies.colorGlyphPixels(key, g);
    if (!px) return;
    for (int y = y0; y < y1; ++y) {
        auto* d = to.row(y);
        const uint32_t* s = px->data() + size_t(y - gy) * g.width - gx;
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = s[x];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            if (opacity != 255) a = div255(a * opacity);
            d[x] = a == 255 ? p : blendPixel(d[x], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
        }
    }
}

// A turned or stretched colour glyph: each view pixel in the glyph's parallelogram takes the
// on-screen-size pixel under its centre.
void blendColorGlyphMapped(const PixelTarget& to, TextCache& copies, uint64_t key, const GlyphBitmap& g,
                           const AffineTransform& toView, const Rect& part, uint8_t opacity, const PixelRect& clip) {
    MappedPart m;
    if (!mapGlyphPart(to, g, toView, part, clip, m)) return;
    const std::vector<uint32_t>* px = copies.colorGlyphPixels(key, g);
    if (!px) return;
    const float u0 = m.u0, u1 = m.u1, v0 = m.v0, v1 = m.v1;
    const AffineTransform& fromView = m.fromView;
    const PixelRect& box = m.box;
    for (int y = box.y0; y < box.y1; ++y) {
        auto* d = to.row(y);
        for (int x = box.x0; x < box.x1; ++x) {
            const Vec2 b = fromView.apply(Vec2(float(x) + 0.5f, float(y) + 0.5f));
            if (b.x < u0 || b.x >= u1 || b.y < v0 || b.y >= v1) continue;
            const uint32_t p = (*px)[size_t(b.y) * g.width + size_t(b.x)];
            uint32_t a = p >> 24;
            if (a == 0) continue;
            if (opacity != 255) a = div255(a * opacity);
            d[x] = a == 255 ? p : blendPixel(d[x], (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, a);
        }
    }
}

}  // namespace stage
