#include "app/display/LedPainter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "stage/base/RefPtr.h"
#include "stage/node/Label.h"
#include "stage/render/Renderer.h"

namespace {

// No offscreen frame is wider than this: a longer text is drawn in strips.
constexpr int kStrip = 4096;
// A LED lights when the text covers this share of it.
constexpr float kLitShare = 0.40f;
// A colour whose channels differ by less than this share of the brightest is grey: text.
constexpr float kGreyShare = 0.22f;
// Dot radius and the width of its soft edge, in shares of the cell.
constexpr float kDotRadius = 0.42f;
constexpr float kDotEdge = 0.12f;
// How far the faint dot of an unlit LED is from the background (of 255).
constexpr float kUnlitShift = 0.11f;

uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Coverage of a round dot of radius r (pixels) with an edge e at distance d from its centre.
float dotCover(float d, float r, float e) {
    if (d <= r - e) return 1.f;
    if (d >= r + e) return 0.f;
    const float x = (r + e - d) / (2.f * e);
    return x * x * (3.f - 2.f * x);
}

// The coverage of a k x k cell by its round dot (radius kDotRadius of the cell, edge `edge`
// pixels), rows from the top.
std::vector<float> cellCover(int k, float edge) {
    std::vector<float> cover(static_cast<size_t>(k) * k);
    const float r = kDotRadius * static_cast<float>(k);
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(k);
            const float dy = static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(k);
            cover[static_cast<size_t>(y) * k + x] = dotCover(std::sqrt(dx * dx + dy * dy), r, edge);
        }
    return cover;
}

// An opaque pixel: `dot` over `bg` by coverage a.
void blendOpaque(uint8_t* p, const stage::Color3B& bg, const stage::Color3B& dot, float a) {
    p[0] = clamp8(bg.r + (dot.r - bg.r) * a);
    p[1] = clamp8(bg.g + (dot.g - bg.g) * a);
    p[2] = clamp8(bg.b + (dot.b - bg.b) * a);
    p[3] = 255;
}

// One pass of a box blur of radius r along rows (horizontal) of a single channel.
void boxRows(const std::vector<float>& in, std::vector<float>& out, int w, int h, int r) {
    out.assign(in.size(), 0.f);
    const float inv = 1.f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        const float* s = &in[static_cast<size_t>(y) * w];
        float* d = &out[static_cast<size_t>(y) * w];
        float sum = 0.f;
        for (int x = -r; x <= r; ++x) sum += (x >= 0 && x < w) ? s[x] : 0.f;
        for (int x = 0; x < w; ++x) {
            d[x] = sum * inv;
            const int add = x + r + 1, drop = x - r;
            if (add < w) sum += s[add];
            if (drop >= 0) sum -= s[drop];
        }
    }
}

void transpose(const std::vector<float>& in, std::vector<float>& out, int w, int h) {
    out.resize(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(x) * h + y] = in[static_cast<size_t>(y) * w + x];
}

}  // namespace

LedPainter::Image LedPainter::renderText(const stage::Label& like, float scaleX, float scaleY, float left, float bottom,
                                         int w, int h) {
    Image out;
    if (w <= 0 || h <= 0 || h > 16384) return out;
    out.w = w;
    out.h = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    stage::RefPtr<stage::Label> copy(stage::Label::create());
    if (!copy) return out;
    copyText(like, *copy);
    copy->setAnchorPoint(stage::Vec2(0.f, 0.f));
    copy->setScale(scaleX, scaleY);
    for (int x0 = 0; x0 < w; x0 += kStrip) {
        const int sw = std::min(kStrip, w - x0);
        std::unique_ptr<stage::Renderer> frame = stage::Renderer::createHeadless(stage::Size(float(sw), float(h)));
        if (!frame) return Image();
        frame->setClearColor(stage::Color4B(0, 0, 0, 255));
        copy->setPosition(left - static_cast<float>(x0), bottom);
        frame->render(copy.get());
        const std::vector<uint8_t> px = frame->readPixels();
        if (px.size() != static_cast<size_t>(sw) * h * 4) return Image();
        for (int y = 0; y < h; ++y)
            std::copy_n(&px[static_cast<size_t>(y) * sw * 4], static_cast<size_t>(sw) * 4,
                        &out.rgba[(static_cast<size_t>(y) * w + x0) * 4]);
    }
    return out;
}

void LedPainter::copyText(const stage::Label& from, stage::Label& to) {
    to.setSystemFontName(from.getSystemFontName());
    to.setSystemFontSize(from.getSystemFontSize());
    if (!(to.getDimensions() == from.getDimensions())) to.setDimensions(from.getDimensions());
    if (to.getHorizontalAlignment() != from.getHorizontalAlignment() ||
        to.getVerticalAlignment() != from.getVerticalAlignment())
        to.setAlignment(from.getHorizontalAlignment(), from.getVerticalAlignment());
    to.setSingleLine(from.isSingleLine());
    to.setEllipsis(from.hasEllipsis());
    if (to.getString() != from.getString()) to.setString(from.getString());
}

bool LedPainter::Leds::anyLit(int col0, int col1) const {
    for (int r = 0; r < rows; ++r)
        for (int c = std::max(0, col0); c < std::min(cols, col1); ++c)
            if (lit[static_cast<size_t>(r) * cols + c].a != 0) return true;
    return false;
}

LedPainter::Leds LedPainter::sample(const Image& text, int perLed, const stage::Color3B& textColour) {
    Leds leds;
    if (text.empty() || perLed <= 0) return leds;
    leds.cols = text.w / perLed;
    leds.rows = text.h / perLed;
    leds.lit.assign(static_cast<size_t>(leds.cols) * leds.rows, stage::Color4B(0, 0, 0, 0));
    const float n = static_cast<float>(perLed * perLed);
    for (int r = 0; r < leds.rows; ++r) {
        for (int c = 0; c < leds.cols; ++c) {
            float sum[3] = {0.f, 0.f, 0.f};
            for (int y = r * perLed; y < (r + 1) * perLed; ++y) {
                const uint8_t* p = &text.rgba[(static_cast<size_t>(y) * text.w + c * perLed) * 4];
                for (int x = 0; x < perLed; ++x, p += 4) {
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                }
            }
            const float red = sum[0] / n, green = sum[1] / n, blue = sum[2] / n;
            const float hi = std::max({red, green, blue}), lo = std::min({red, green, blue});
            if (hi < kLitShare * 255.f) continue;
            stage::Color4B& led = leds.lit[static_cast<size_t>(r) * leds.cols + c];
            if (hi - lo < kGreyShare * hi) {
                led = stage::Color4B(textColour.r, textColour.g, textColour.b, 255);
            } else {
                const float up = 255.f / hi;  // the emoji's colour at full brightness
                led = stage::Color4B(clamp8(red * up), clamp8(green * up), clamp8(blue * up), 255);
            }
        }
    }
    return leds;
}

LedPainter::Image LedPainter::litDots(const Leds& leds, int col0, int cols, int k, const stage::Color3B* background) {
    Image out;
    if (cols <= 0 || leds.rows <= 0 || k <= 0) return out;
    out.w = cols * k;
    out.h = leds.rows * k;
    out.rgba.assign(static_cast<size_t>(out.w) * out.h * 4, 0);
    const std::vector<float> cover = cellCover(k, kDotEdge * static_cast<float>(k));
    const stage::Color3B unlit = background != nullptr ? unlitColour(*background) : stage::Color3B();
    for (int row = 0; row < leds.rows; ++row) {
        for (int c = 0; c < cols; ++c) {
            const int col = col0 + c;
            const bool inside = col >= 0 && col < leds.cols;
            const stage::Color4B led = inside ? leds.lit[static_cast<size_t>(row) * leds.cols + col] : stage::Color4B();
            if (led.a == 0 && background == nullptr) continue;
            // An unlit LED of an opaque picture: the faint dot of the background.
            const stage::Color3B dot = led.a != 0 ? stage::Color3B(led.r, led.g, led.b) : unlit;
            for (int y = 0; y < k; ++y) {
                for (int x = 0; x < k; ++x) {
                    const float a = cover[static_cast<size_t>(y) * k + x];
                    uint8_t* p = &out.rgba[((static_cast<size_t>(row) * k + y) * out.w + c * k + x) * 4];
                    if (background == nullptr) {
                        // Clear texels keep the dot's colour, so that magnifying blends no dark fringe.
                        p[0] = dot.r;
                        p[1] = dot.g;
                        p[2] = dot.b;
                        p[3] = clamp8(255.f * a);
                    } else {
                        blendOpaque(p, *background, dot, a);
                    }
                }
            }
        }
    }
    return out;
}

stage::Color3B LedPainter::unlitColour(const stage::Color3B& bg) {
    const float luma = 0.299f * bg.r + 0.587f * bg.g + 0.114f * bg.b;
    const float towards = luma < 150.f ? 255.f : 0.f;
    auto mix = [&](uint8_t v) { return clamp8(v + (towards - v) * kUnlitShift); };
    return stage::Color3B(mix(bg.r), mix(bg.g), mix(bg.b));
}

LedPainter::Image LedPainter::unlitPanel(int w, int h, int pitch, const stage::Color3B& bg) {
    Image out;
    if (w <= 0 || h <= 0 || pitch <= 0) return out;
    out.w = w;
    out.h = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    const stage::Color3B dot = unlitColour(bg);
    // One cell's coverage, the same in every cell.
    const std::vector<float> cover = cellCover(pitch, std::max(0.6f, kDotEdge * static_cast<float>(pitch)));
    for (int y = 0; y < h; ++y) {
        // Cells are counted from the bottom: row y from the top is h - 1 - y from the bottom.
        const int cy = (h - 1 - y) % pitch;
        uint8_t* p = &out.rgba[static_cast<size_t>(y) * w * 4];
        for (int x = 0; x < w; ++x, p += 4) {
            blendOpaque(p, bg, dot, cover[static_cast<size_t>(pitch - 1 - cy) * pitch + x % pitch]);
        }
    }
    return out;
}

LedPainter::Image LedPainter::glow(const Image& text, int radius, const stage::Color3B& colour) {
    Image out;
    if (text.empty() || radius <= 0) return out;
    const int w = text.w, h = text.h;
    std::vector<float> a(static_cast<size_t>(w) * h), b, t;
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(std::max({text.rgba[i * 4], text.rgba[i * 4 + 1], text.rgba[i * 4 + 2]}));
    // Three box passes each way come close to a Gaussian of the radius.
    const int box = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(a, b, w, h, box);
        a.swap(b);
    }
    transpose(a, t, w, h);
    for (int pass = 0; pass < 3; ++pass) {
        boxRows(t, b, h, w, box);
        t.swap(b);
    }
    transpose(t, a, h, w);
    out.w = w;
    out.h = h;
    out.rgba.resize(a.size() * 4);
    for (size_t i = 0; i < a.size(); ++i) {
        out.rgba[i * 4] = colour.r;
        out.rgba[i * 4 + 1] = colour.g;
        out.rgba[i * 4 + 2] = colour.b;
        out.rgba[i * 4 + 3] = clamp8(std::min(255.f, a[i] * 1.8f));
    }
    return out;
}
