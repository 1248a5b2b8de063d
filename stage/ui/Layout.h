#pragma once
// A plain container widget with a content size. It does not take touches itself (its children
// do); it can fill its rectangle with a colour.
#include "stage/ui/Widget.h"

namespace stage {
namespace ui {

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;
    const char* kind() const override { return "layout"; }
    // A solid background (none by default).
    void setBackGroundColor(const Color3B& color, uint8_t opacity = 255);
    void removeBackGroundColor() { hasBackground_ = false; }
    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;

protected:
    Layout() = default;
    bool hasBackground_ = false;
    Color4B background_;
};

}  // namespace ui
}  // namespace stage
