/*
 * Builds a container whose stored background colour stays as set, while each draw fades only a
 * copy of it.
 */
#include "stage/ui/Layout.h"

#include <cmath>

#include "stage/base/RefPtr.h"
#include "stage/render/Canvas.h"

namespace stage {
namespace ui {

Layout* Layout::create() { return initAndAutorelease(new Layout()); }

bool Layout::init() {
    if (!Widget::init()) return false;
    touchEnabled_ = false;  // its children take the touches
    anchor_ = Vec2(0.f, 0.f);
    return true;
}

void Layout::setBackGroundColor(const Color3B& color, uint8_t opacity) {
    hasBackground_ = true;
    background_ = Color4B(color, opacity);
}

void Layout::draw(Canvas& queue, const AffineTransform& world, float opacity) {
    if (!hasBackground_) return;
    Color4B c = background_;
    // Both alphas multiply: 200 drawn at opacity 0.5 gives 100. An opacity within 0 to 1 keeps the
    // result in a byte's range.
    c.a = uint8_t(std::lround(float(c.a) * opacity));
    queue.fillRect(world, Rect(0, 0, contentSize_.width, contentSize_.height), c);
}

}  // namespace ui
}  // namespace stage
