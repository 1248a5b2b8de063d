// The mode list's scroll bar at the sizes of real windows: the list reaches a few units past the
// window's bottom edge, and the bar must still be drawn where the window shows it.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include "tests/app/display/InProcessScreen.h"
#include "app/display/GateSence.h"
#include "stage/ui/ListView.h"

namespace {

TEST(GateSence, TheScrollBarIsInsideTheWindow) {
    for (const stage::Size window : {stage::Size(800, 480), stage::Size(2400, 1080), stage::Size(480, 800)}) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        inprocess::Screens screens(window);
        auto* layer = screens.open<GateSence>(GateSence::createScene(1, true));
        ASSERT_NE(layer, nullptr);
        auto* list = inprocess::Screens::childOfKind<stage::ui::ListView>(layer, "list_view");
        ASSERT_NE(list, nullptr);
        // The list's own rectangle starts below the window.
        EXPECT_LT(list->convertToWorldSpace(stage::Vec2(0, 0)).y, 0.f);
        ASSERT_TRUE(list->isScrollBarShown());
        const stage::Rect bar = list->getScrollBarRect();
        const stage::Vec2 low = list->convertToWorldSpace(stage::Vec2(bar.getMinX(), bar.getMinY()));
        const stage::Vec2 high = list->convertToWorldSpace(stage::Vec2(bar.getMaxX(), bar.getMaxY()));
        EXPECT_GT(low.y, 0.f);
        EXPECT_LT(high.y, window.height);
        EXPECT_GE(low.x, 0.f);
        EXPECT_LE(high.x, window.width);
    }
}

}  // namespace
