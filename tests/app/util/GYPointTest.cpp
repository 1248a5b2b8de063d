#include "app/util/GYPoint.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GYPointTest, FlipsYIntoTheUpwardFrame) {
    struct Case {
        int x, y, glX, glY;
    };
    const Case cases[] = {
        {10, 0, 10, 480},
        {10, 480, 10, 0},
        {-3, 100, -3, 380},
        {0, 600, 0, -120},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX},  // saturates instead of overflowing
        {0, INT_MAX, 0, 480 - INT_MAX},
    };
    for (const Case& c : cases) {
        const GYPoint p(c.x, c.y);
        EXPECT_EQ(p.getGl_X(), c.glX) << c.x << "," << c.y;
        EXPECT_EQ(p.getGl_Y(), c.glY) << c.x << "," << c.y;
    }
}

}  // namespace
