#pragma once
// From a node's local space to view pixels (origin top left, y down), and the pixel boxes the
// software renderer clips and culls with.
#include <algorithm>
#include <cmath>

#include "stage/base/Types.h"
#include "stage/render/DrawList.h"

namespace stage {

// A local rectangle in view pixels: bottom-left, bottom-right, top-right, top-left corner.
struct ScreenQuad {
    float x[4], y[4];
};

// `world` maps local space to scene coordinates (y up); the view is `viewHeight` pixels tall.
inline ScreenQuad toScreen(const AffineTransform& world, const Rect& r, int viewHeight) {
    ScreenQuad q;
    const Vec2 pts[4] = {
        {r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()}, {r.getMaxX(), r.getMaxY()}, {r.getMinX(), r.getMaxY()}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(pts[i]);
        q.x[i] = p.x;
        q.y[i] = float(viewHeight) - p.y;
    }
    return q;
}

// Neither turned nor mirrored: local rectangles stay upright rectangles on the screen.
inline bool axisAligned(const AffineTransform& w) {
    return std::fabs(w.b) < 1e-5f && std::fabs(w.c) < 1e-5f && w.a > 0.f && w.d > 0.f;
}

// Turned over left to right and otherwise upright (a mirrored screen).
inline bool mirroredAxisAligned(const AffineTransform& w) {
    return std::fabs(w.b) < 1e-5f && std::fabs(w.c) < 1e-5f && w.a < 0.f && w.d > 0.f;
}

// The quad's box, corners rounded to the nearest pixel.
inline PixelRect snap(const ScreenQuad& q) {
    float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto clampi = [](float v) { return int(std::lround(std::clamp(v, -1e8f, 1e8f))); };
    return PixelRect{clampi(x0), clampi(y0), clampi(x1), clampi(y1)};
}

// Every pixel a rasteriser may touch for the quad: its box rounded outwards, one more pixel on
// each side.
inline PixelRect outerBounds(const ScreenQuad& q) {
    float x0 = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), x1 = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    float y0 = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), y1 = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto lo = [](float v) { return int(std::floor(std::clamp(v, -1e8f, 1e8f))) - 1; };
    auto hi = [](float v) { return int(std::ceil(std::clamp(v, -1e8f, 1e8f))) + 1; };
    return PixelRect{lo(x0), lo(y0), hi(x1), hi(y1)};
}

}  // namespace stage
