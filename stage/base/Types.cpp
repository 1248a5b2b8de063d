/*
 * Maps a rectangle's four corners through the transform and returns the upright box around them;
 * taking minima and maxima keeps its size from going negative when the transform rotates or
 * mirrors.
 */
#include "stage/base/Types.h"

#include <algorithm>

namespace stage {

Rect AffineTransform::applyRect(const Rect& r) const {
    const Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                       apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace stage
