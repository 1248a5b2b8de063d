/*
 * Draws signed-distance shapes and TrueType text with soft edges into a float RGBA pixel buffer,
 * and reads and writes that buffer as PNG. Shapes and paints are closures over coordinates in
 * units; a canvas samples them at pixel centres, turns distance into coverage and mixes the colour
 * in through blend(). Text takes the same way, with glyph alpha as the coverage. Stored pixels are
 * premultiplied by alpha, while Rgba values passed in are not. Fonts live in a cache shared by the
 * whole process, so initFonts() must succeed before text is measured or drawn, and closeFonts()
 * comes last.
 */
#include "tools/assetgen/Canvas.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace assetgen {

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Set by initFonts() and read each time font() opens a size; entries already in the cache do not
// follow a later change.
std::string g_fontPath;
// Keyed by pixel size, bold and outline width. Style and outline are settings of the TTF_Font
// itself, so each combination needs its own object. The map owns the fonts until closeFonts().
std::map<std::tuple<int, bool, int>, TTF_Font*> g_fonts;

TTF_Font* font(int px, bool bold, int outlinePx) {
    auto key = std::make_tuple(px, bold, outlinePx);
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFontIndex(g_fontPath.c_str(), px, 0);
    if (f) {
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outlinePx > 0) TTF_SetFontOutline(f, outlinePx);
    } else {
        std::fprintf(stderr, "assetgen: cannot open font %s at %d px\n", g_fontPath.c_str(), px);
    }
    // A failed open is cached as null too, so the message appears once per key and callers must
    // test the result.
    g_fonts[key] = f;
    return f;
}

// Keeps empty lines: "a\n\nb" gives three entries and an empty string gives one, so text() can
// rely on at least one line when it centres the block.
std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

// Distance from p to the segment a-b: p is projected on the line, and t is clamped so that points
// beyond an end measure to that end. A segment of zero length keeps t at 0 and measures to a,
// which avoids dividing by zero.
float segDist(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = clamp01(t);
    float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

// Takes 0xRRGGBB and ignores higher bits; alpha comes only from the second argument. 0xFF8000
// gives r 1, g 128/255 (about 0.502), b 0.
Rgba hex(unsigned rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

// Does not clamp t; the gradients below clamp it first, so their end colours continue past their
// ends.
Rgba mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba withAlpha(Rgba c, float a) {
    c.a = a;
    return c;
}

Paint solid(const Rgba& c) {
    return [c](float, float) { return c; };
}

// y0 and y1 must differ, as their difference is the divisor. From 10 to 30, y = 15 gives t = 0.25,
// a quarter of the way to the bottom colour.
Paint vgrad(float y0, const Rgba& top, float y1, const Rgba& bottom) {
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

Paint rgrad(float cx, float cy, float r, const Rgba& centre, const Rgba& edge) {
    return [=](float x, float y) {
        float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        return mix(centre, edge, clamp01(d));
    };
}

// The radius is capped at half the shorter side, so an oversized one gives a pill. The distance is
// taken to an inner box shrunk by r, then r is subtracted. For 100 x 40 at the origin with r = 10,
// the inner half sizes are 40 and 10; at the centre qx = -40 and qy = -10, so the result is -10 -
// 10 = -20, the depth below the nearest edge.
Shape roundRect(float x, float y, float w, float h, float r) {
    r = std::min(r, std::min(w, h) / 2);
    float cx = x + w / 2, cy = y + h / 2, hx = w / 2 - r, hy = h / 2 - r;
    return {[=](float px, float py) {
                float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
                float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            x, y, x + w, y + h};
}

Shape circle(float cx, float cy, float r) {
    return {[=](float px, float py) { return std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - r; }, cx - r,
            cy - r, cx + r, cy + r};
}

Shape segment(float ax, float ay, float bx, float by, float hw) {
    return {[=](float px, float py) { return segDist(px, py, ax, ay, bx, by) - hw; }, std::min(ax, bx) - hw,
            std::min(ay, by) - hw, std::max(ax, bx) + hw, std::max(ay, by) + hw};
}

// Needs at least two points, as the first two are read unchecked. The segments become one shape,
// so a translucent stroke does not darken where they overlap. Every join wraps the previous
// closure, so each sample costs more as points are added.
Shape polyline(const std::vector<std::pair<float, float>>& pts, float hw) {
    Shape s = segment(pts[0].first, pts[0].second, pts[1].first, pts[1].second, hw);
    for (size_t i = 2; i < pts.size(); ++i)
        s = unite(s, segment(pts[i - 1].first, pts[i - 1].second, pts[i].first, pts[i].second, hw));
    return s;
}

// The outline closes itself from the last point to the first. The closure holds its own copy of
// the points and walks every edge for each sample. With no points the box stays inverted and
// nothing is drawn.
Shape polygon(const std::vector<std::pair<float, float>>& pts) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto& p : pts) {
        x0 = std::min(x0, p.first);
        y0 = std::min(y0, p.second);
        x1 = std::max(x1, p.first);
        y1 = std::max(y1, p.second);
    }
    return {[pts](float px, float py) {
                float d = 1e9f;
                bool inside = false;
                size_t n = pts.size();
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    float ax = pts[j].first, ay = pts[j].second;
                    float bx = pts[i].first, by = pts[i].second;
                    d = std::min(d, segDist(px, py, ax, ay, bx, by));
                    // Even-odd rule: each edge crossed to the right of the point flips `inside`.
                    // Comparing both ends with the same strict test counts a shared vertex once
                    // and skips horizontal edges, so ay - by is never zero in the division.
                    if ((by > py) != (ay > py) && px < (ax - bx) * (py - by) / (ay - by) + bx) inside = !inside;
                }
                return inside ? -d : d;
            },
            x0, y0, x1, y1};
}

Shape star(float cx, float cy, float outer, float inner, int points, float rotationDeg) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        float r = (i % 2 == 0) ? outer : inner;
        // Corners alternate outer and inner, 180 / points degrees apart. The -90 puts the first
        // tip at the top, since y grows downwards: with 5 points and no rotation the angles run
        // -90, -54, -18 and so on.
        float a = (rotationDeg - 90.0f + 180.0f * i / points) * 3.14159265f / 180.0f;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return polygon(pts);
}

// A band reaching hw to both sides of the edge, so 2 * hw wide; the box grows by hw because half
// of the band lies outside the shape.
Shape outline(const Shape& s, float hw) {
    auto f = s.sdf;
    return {[f, hw](float x, float y) { return std::fabs(f(x, y)) - hw; }, s.x0 - hw, s.y0 - hw, s.x1 + hw, s.y1 + hw};
}

Shape unite(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    return {[fa, fb](float x, float y) { return std::min(fa(x, y), fb(x, y)); }, std::min(a.x0, b.x0),
            std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Negating b's distance swaps its inside and outside, and the larger value keeps what is in a but
// not in b. The result cannot leave a, so a's box is enough.
Shape subtract(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    return {[fa, fb](float x, float y) { return std::max(fa(x, y), -fb(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

// Shapes that do not meet can give a box whose left lies past its right; draw() then finds few or
// no pixels to visit, and none with both shapes' cover.
Shape intersect(const Shape& a, const Shape& b) {
    auto fa = a.sdf, fb = b.sdf;
    return {[fa, fb](float x, float y) { return std::max(fa(x, y), fb(x, y)); }, std::max(a.x0, b.x0),
            std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Moves the sample point back by the offset instead of moving the shape, while the box moves
// forward with it.
Shape offset(const Shape& s, float dx, float dy) {
    auto f = s.sdf;
    return {[f, dx, dy](float x, float y) { return f(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy};
}

namespace {
int g_pixelScale = 1;
}

// Applies to canvases constructed afterwards; existing ones keep the scale they copied into s_.
// Values below 1 become 1.
void Canvas::setPixelScale(int scale) { g_pixelScale = std::max(1, scale); }
int Canvas::pixelScale() { return g_pixelScale; }

// Starts fully transparent. Each of w_, h_ and px_ is computed from members before it, and C++
// initialises in declaration order, so the class must declare s_, w_, h_ and px_ in this sequence.
// The cast makes the buffer size a size_t product rather than an int one.
Canvas::Canvas(int w, int h) : s_(g_pixelScale), w_(w * s_), h_(h * s_), px_(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}

// Source-over with premultiplied storage. White with alpha 1 at cover 0.5 on a clear pixel stores
// 0.5 in all four channels; a second such blend gives 0.5 + 0.5 * 0.5 = 0.75. Coordinates here are
// pixels, and those outside the canvas are dropped, so callers such as text() and blit() need no
// clipping.
void Canvas::blend(int x, int y, const Rgba& c, float cover) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || cover <= 0) return;
    float a = clamp01(c.a * cover);
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = c.r * a + p[0] * (1 - a);
    p[1] = c.g * a + p[1] * (1 - a);
    p[2] = c.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
}

// Blends over what is there, so a translucent paint does not clear the canvas. Paints are sampled
// at pixel centres in units: at scale 2, pixel 3 samples 3.5 / 2 = 1.75.
void Canvas::fill(const Paint& paint) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) blend(x, y, paint((x + 0.5f) / s_, (y + 0.5f) / s_), 1.0f);
}

void Canvas::draw(const Shape& s, const Paint& paint, float opacity, float soft) {
    // The anti-aliased edge is one pixel (plus the softness in units).
    const float k = static_cast<float>(s_);
    // Width in units of the ramp from full to no cover. At scale 2 with no softness it is 0.5
    // units, one pixel.
    float edge = 1.0f / k + soft;
    // Only the shape's box, padded by the edge and clipped to the canvas, is visited. A Shape
    // whose box is smaller than its true extent would be cut off here.
    int x0 = std::max(0, static_cast<int>(std::floor((s.x0 - edge) * k)));
    int y0 = std::max(0, static_cast<int>(std::floor((s.y0 - edge) * k)));
    int x1 = std::min(w_, static_cast<int>(std::ceil((s.x1 + edge) * k)));
    int y1 = std::min(h_, static_cast<int>(std::ceil((s.y1 + edge) * k)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float fx = (x + 0.5f) / k, fy = (y + 0.5f) / k;
            // The ramp is centred on the outline: cover is 0.5 at distance 0, 1 from edge / 2
            // inside, and 0 from edge / 2 outside. Softness therefore spreads equally both ways.
            float cover = clamp01(0.5f - s.sdf(fx, fy) / edge);
            if (cover > 0) blend(x, y, paint(fx, fy), cover * opacity);
        }
    }
}

// Draws the lines as a block centred vertically on cy; cx is the left end, middle or right end of
// each line, according to `align`. Returns the widest line in units, measured with the 1x font, or
// 0 when a font cannot be opened.
int Canvas::text(const std::string& utf8, float cx, float cy, int px, const Rgba& c, bool bold, Align align,
                 int outlinePx, const Rgba& outlineColour) {
    // Laid out in units at 1x (the same lines and places at any scale), drawn at the pixel size.
    TTF_Font* f1 = font(px, bold, 0);
    TTF_Font* f = font(px * s_, bold, 0);
    if (!f || !f1) return 0;
    const float k = static_cast<float>(s_);
    auto lines = splitLines(utf8);
    int skip = TTF_FontLineSkip(f1);
    int widest = 0;
    // Centre of the first line: three lines with a skip of 20 start at cy - 20. Empty lines are
    // not drawn but still take their skip.
    float firstCentre = cy - (lines.size() - 1) * skip / 2.0f;
    // Uses only the surface's alpha as coverage, with the colour from the argument, which is why
    // glyphs are rendered white. It frees its converted copy; the surface passed in stays the
    // caller's to free.
    auto paintSurface = [&](SDL_Surface* surf, float left, float top, const Rgba& colour) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
        if (!conv) return;
        SDL_LockSurface(conv);
        const Uint8* base = static_cast<const Uint8*>(conv->pixels);
        int ox = static_cast<int>(std::lround(left * k)), oy = static_cast<int>(std::lround(top * k));
        for (int y = 0; y < conv->h; ++y) {
            const Uint8* row = base + y * conv->pitch;
            for (int x = 0; x < conv->w; ++x) {
                Uint8 a = row[x * 4 + 3];
                if (a) blend(ox + x, oy + y, colour, a / 255.0f);
            }
        }
        SDL_UnlockSurface(conv);
        SDL_FreeSurface(conv);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        int w1 = 0, h1 = 0, w = 0, h = 0;
        TTF_SizeUTF8(f1, lines[i].c_str(), &w1, &h1);
        TTF_SizeUTF8(f, lines[i].c_str(), &w, &h);
        widest = std::max(widest, w1);
        // Centred on the line's centre in units, whatever the pixel font's rounding.
        const float wu = w / k, hu = TTF_FontHeight(f) / k;
        float left = align == Align::Centre ? cx - wu / 2.0f : (align == Align::Right ? cx - wu : cx);
        float top = firstCentre + i * skip - hu / 2.0f;
        SDL_Color white{255, 255, 255, 255};
        if (outlinePx > 0) {
            TTF_Font* of = font(px * s_, bold, outlinePx * s_);
            if (SDL_Surface* s = of ? TTF_RenderUTF8_Blended(of, lines[i].c_str(), white) : nullptr) {
                // The outlined glyphs extend outlinePx units further on each side, so they start
                // that much up and left to stay aligned. They go first, because the plain glyphs
                // must cover their middle.
                paintSurface(s, left - outlinePx, top - outlinePx, outlineColour);
                SDL_FreeSurface(s);
            }
        }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white)) {
            paintSurface(s, left, top, c);
            SDL_FreeSurface(s);
        }
    }
    return widest;
}

void Canvas::blit(const Canvas& src, float x, float y, float sx, float sy) {
    // Both canvases hold the same pixels per unit: the scale applies to pixels alike.
    sx *= static_cast<float>(s_) / static_cast<float>(src.s_);
    sy *= static_cast<float>(s_) / static_cast<float>(src.s_);
    // sx and sy are now destination pixels per source pixel and must be positive, as they divide
    // below. An image from loadPng() has scale 1, so at a requested 1 on a canvas of scale 2 it
    // becomes twice as many pixels wide.
    int dw = std::max(1, static_cast<int>(std::lround(src.w_ * sx)));
    int dh = std::max(1, static_cast<int>(std::lround(src.h_ * sy)));
    int ox = static_cast<int>(std::lround(x * s_)), oy = static_cast<int>(std::lround(y * s_));
    for (int dy = 0; dy < dh; ++dy) {
        // Each destination pixel averages the block of source pixels it covers, at least one. At a
        // factor of 0.5, column 3 averages source columns 6 and 7; at 2, columns 2 and 3 both read
        // column 1. The upper limits hold the block inside the source when the rounded size runs
        // past it.
        int sy0 = std::min(src.h_ - 1, static_cast<int>(dy / sy));
        int sy1 = std::min(src.h_, std::max(sy0 + 1, static_cast<int>((dy + 1) / sy)));
        for (int dx = 0; dx < dw; ++dx) {
            int sx0 = std::min(src.w_ - 1, static_cast<int>(dx / sx));
            int sx1 = std::min(src.w_, std::max(sx0 + 1, static_cast<int>((dx + 1) / sx)));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = sy0; yy < sy1; ++yy)
                for (int xx = sx0; xx < sx1; ++xx, ++n)
                    for (int k = 0; k < 4; ++k) acc[k] += src.px_[(static_cast<size_t>(yy) * src.w_ + xx) * 4 + k];
            if (!n) continue;
            float a = acc[3] / n;
            if (a <= 0) continue;
            // The average is taken on premultiplied values, so clear pixels add no colour of their
            // own. Dividing by alpha restores the plain colour, as blend() multiplies by alpha
            // again.
            Rgba c{acc[0] / n / a, acc[1] / n / a, acc[2] / n / a, 1.0f};
            blend(ox + dx, oy + dy, c, a);
        }
    }
}

int Canvas::textBox(const std::string& utf8, float left, float top, float width, int px, const Rgba& c, bool bold) {
    // Break before the character that would overflow; an explicit '\n' also breaks.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Length of the UTF-8 sequence from its lead byte: 110xxxxx is 2, 1110xxxx is 3. A lead of
        // 0xE4 shifted by 4 is 14, hence 3 bytes. This keeps a character from being split between
        // lines.
        size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        std::string ch = utf8.substr(i, len);
        i += len;
        if (ch == "\n") {
            lines.emplace_back();
            continue;
        }
        // The test for an empty line lets a character wider than the box stand alone instead of
        // breaking forever before it.
        if (!lines.back().empty() && textWidth(lines.back() + ch, px, bold) > width) lines.emplace_back();
        lines.back() += ch;
    }
    int skip = lineSkip(px, bold);
    for (size_t i = 0; i < lines.size(); ++i) text(lines[i], left, top + skip * (i + 0.5f), px, c, bold, Align::Left);
    return static_cast<int>(lines.size());
}

bool Canvas::savePng(const std::string& path) const {
    // One pixel with alpha below 0.999 selects the 32-bit format; otherwise the file has no alpha
    // channel.
    bool opaque = true;
    for (size_t i = 3; i < px_.size(); i += 4)
        if (px_[i] < 0.999f) {
            opaque = false;
            break;
        }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, opaque ? 24 : 32,
                                                    opaque ? SDL_PIXELFORMAT_RGB24 : SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    SDL_LockSurface(s);
    auto q = [](float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); };
    for (int y = 0; y < h_; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; ++x) {
            const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            float a = p[3];
            Uint8 alpha = q(a);
            // PNG stores plain colour, so the premultiplication is undone, with zero alpha kept
            // out of the division.
            float r = a > 0 ? p[0] / a : 0, g = a > 0 ? p[1] / a : 0, b = a > 0 ? p[2] / a : 0;
            if (alpha == 0) r = g = b = 0;  // keeps fully transparent areas uniform (compresses well)
            if (opaque) {
                row[x * 3] = q(r);
                row[x * 3 + 1] = q(g);
                row[x * 3 + 2] = q(b);
            } else {
                row[x * 4] = q(r);
                row[x * 4 + 1] = q(g);
                row[x * 4 + 2] = q(b);
                row[x * 4 + 3] = alpha;
            }
        }
    }
    SDL_UnlockSurface(s);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    return ok;
}

bool Canvas::loadPng(const std::string& path) {
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    // The image's pixels become the units, whatever the global scale. The canvas is changed only
    // from here on, so a failed load leaves its old contents.
    s_ = 1;
    w_ = s->w;
    h_ = s->h;
    px_.assign(static_cast<size_t>(w_) * h_ * 4, 0.0f);
    SDL_LockSurface(s);
    for (int y = 0; y < h_; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w_; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            // Premultiplied to match what blend() and blit() expect in the buffer.
            p[0] = row[x * 4] / 255.0f * a;
            p[1] = row[x * 4 + 1] / 255.0f * a;
            p[2] = row[x * 4 + 2] / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

// Width in units of the widest line, always from the 1x font, so line breaks do not depend on the
// pixel scale. Gives 0 when the font cannot be opened.
int textWidth(const std::string& utf8, int px, bool bold) {
    TTF_Font* f = font(px, bold, 0);
    if (!f) return 0;
    int widest = 0;
    for (auto& line : splitLines(utf8)) {
        int w = 0, h = 0;
        if (!line.empty()) TTF_SizeUTF8(f, line.c_str(), &w, &h);
        widest = std::max(widest, w);
    }
    return widest;
}

int lineSkip(int px, bool bold) {
    TTF_Font* f = font(px, bold, 0);
    return f ? TTF_FontLineSkip(f) : px;
}

// Shrinks one pixel at a time and stops at 8, so the text may still be too wide at the returned
// size. A px of 8 or less comes back unchanged. Each size tried stays in the font cache.
int fitPx(const std::string& utf8, int px, int maxWidth, bool bold) {
    while (px > 8 && textWidth(utf8, px, bold) > maxWidth) --px;
    return px;
}

bool initFonts() {
    if (!FcInit()) return false;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei:lang=zh-cn"));
    // Both substitutions must come before the match, which picks the closest installed font, not
    // necessarily the named one.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        g_fontPath = reinterpret_cast<const char*>(file);
    // `file` points into the match, so the path had to be copied to g_fontPath before this.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    if (g_fontPath.empty()) {
        std::fprintf(stderr, "assetgen: no CJK font found through fontconfig\n");
        return false;
    }
    return TTF_Init() == 0;
}

// Fonts must be closed before TTF_Quit(), and clearing the map keeps font() from returning closed
// pointers.
void closeFonts() {
    for (auto& kv : g_fonts)
        if (kv.second) TTF_CloseFont(kv.second);
    g_fonts.clear();
    TTF_Quit();
    FcFini();
}

}  // namespace assetgen
