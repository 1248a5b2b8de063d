#pragma once
// The window's two sizes on a high-density screen: the desktop sizes a window and reports the
// mouse in its logical units, while the window is drawn at its size in pixels (a multiple of the
// logical size there, the same size elsewhere). The app's screen is the pixel size, so that text
// and pictures are drawn at the screen's own density. The mouse's points go to the engine as
// points on a surface of the logical size (Engine::setSurfaceSize), which it maps onto the
// pixel-sized view; what goes back to the desktop (the candidate window's place) is mapped the
// other way here.
#include "stage/base/Types.h"

namespace host {

class WindowScale {
public:
    WindowScale() = default;
    // From the window's logical size and its size in pixels; a pixel size of zero (none known)
    // counts as the logical size.
    WindowScale(const stage::Size& logical, const stage::Size& pixels);

    // The size the app's screen is built at: the pixel size.
    const stage::Size& viewSize() const { return pixels_; }
    // The surface the engine takes the mouse's points on: the logical size, or zero (the points
    // are already the view's) when the two sizes are the same.
    stage::Size surfaceSize() const;
    // View pixels per logical unit, across and down.
    float factorX() const;
    float factorY() const;

    // A distance in logical units (the mouse wheel's drag) in view pixels.
    stage::Vec2 toViewDistance(const stage::Vec2& logical) const;
    // A rectangle of the view in scene coordinates (origin bottom left, y up) as a rectangle of
    // the window in logical units, origin top left: origin is its top-left corner.
    stage::Rect toWindowRect(const stage::Rect& sceneRect) const;

private:
    stage::Size logical_;
    stage::Size pixels_;
};

}  // namespace host
