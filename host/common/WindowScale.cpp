/*
 * Scales between a window's logical units and its pixels by one ratio per axis, multiplying on the
 * way to the view and dividing on the way back.
 */
#include "host/common/WindowScale.h"

namespace host {

WindowScale::WindowScale(const stage::Size& logical, const stage::Size& pixels)
    : logical_(logical), pixels_(pixels.width > 0 && pixels.height > 0 ? pixels : logical) {}

stage::Size WindowScale::surfaceSize() const { return logical_ == pixels_ ? stage::Size() : logical_; }

// 1 when there is no logical width, so toWindowRect can still divide by it.
float WindowScale::factorX() const { return logical_.width > 0 ? pixels_.width / logical_.width : 1.f; }

float WindowScale::factorY() const { return logical_.height > 0 ? pixels_.height / logical_.height : 1.f; }

stage::Vec2 WindowScale::toViewDistance(const stage::Vec2& logical) const {
    return stage::Vec2(logical.x * factorX(), logical.y * factorY());
}

stage::Rect WindowScale::toWindowRect(const stage::Rect& sceneRect) const {
    const float fx = factorX(), fy = factorY();
    // Flipping y starts from the top edge: 1600 pixels high at factor 2, a maxY of 140 gives (1600
    // - 140) / 2 = 730.
    return stage::Rect(sceneRect.getMinX() / fx, (pixels_.height - sceneRect.getMaxY()) / fy, sceneRect.size.width / fx,
                       sceneRect.size.height / fy);
}

}  // namespace host
