#include "stage/ui/WheelScroll.h"

#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"
#include "stage/ui/Widget.h"

namespace stage {
namespace ui {

namespace {

// Topmost first: a node's children (the last drawn first) before the node itself.
bool wheelAt(Node* node, const Vec2& point, const Vec2& drag) {
    if (!node || !node->isVisible()) return false;
    const std::vector<Node*> children = node->getSortedChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (wheelAt(*it, point, drag)) return true;
    auto* widget = dynamic_cast<Widget*>(node);
    return widget && widget->isEnabled() && widget->hitTest(point) && widget->isInsideClippingAncestors(point) &&
           widget->scrollByWheel(drag);
}

}  // namespace

bool scrollWheelAt(Node* root, const Vec2& scenePoint, const Vec2& drag) {
    const RefPtr<Node> held(root);  // a scroll listener may change the tree
    return wheelAt(root, scenePoint, drag);
}

}  // namespace ui
}  // namespace stage
