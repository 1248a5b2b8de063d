// The window's logical and pixel sizes: the app's screen is the pixel size, the mouse's points
// (logical units) reach the view through the engine's surface mapping, and the candidate window's
// place goes back to logical units. Equal sizes change nothing.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/WindowScale.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/director/View.h"

namespace {

struct ScaleCase {
    const char* name;
    stage::Size logical, pixels;
    stage::Size wantView, wantSurface;
    stage::Vec2 mouse, wantViewPoint;   // a logical point (origin top left) and where it lands
    stage::Rect caret, wantWindowRect;  // a rectangle of the scene and its place in the window
    stage::Vec2 wheel, wantWheel;       // a wheel drag in logical units and in view pixels
};

const std::vector<ScaleCase> kCases = {
    {"equal sizes",
     {800, 480},
     {800, 480},
     {800, 480},
     {},
     {100, 50},
     {100, 50},
     {10, 400, 2, 30},
     {10, 50, 2, 30},
     {0, -48},
     {0, -48}},
    {"twice as dense",
     {640, 384},
     {1280, 768},
     {1280, 768},
     {640, 384},
     {100, 50},
     {200, 100},
     {20, 700, 4, 40},
     {10, 14, 2, 20},
     {0, -48},
     {0, -96}},
    {"one and a half",
     {1000, 600},
     {1500, 900},
     {1500, 900},
     {1000, 600},
     {10, 20},
     {15, 30},
     {300, 600, 6, 60},
     {200, 160, 4, 40},
     {48, 0},
     {72, 0}},
    {"no pixel size known",
     {500, 300},
     {0, 0},
     {500, 300},
     {},
     {7, 9},
     {7, 9},
     {1, 2, 3, 4},
     {1, 294, 3, 4},
     {0, 48},
     {0, 48}},
};

class WindowScaleTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void TearDown() override {
        stage::Engine::instance().setSurfaceSize(stage::Size());
        stage::Director::instance().setView(nullptr);
    }
};

TEST_F(WindowScaleTest, MouseAndCandidateWindowMapBetweenTheWindowsUnitsAndTheViewsPixels) {
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const host::WindowScale scale(c.logical, c.pixels);
        EXPECT_EQ(scale.viewSize(), c.wantView);
        EXPECT_EQ(scale.surfaceSize(), c.wantSurface);

        // The engine maps the mouse's point onto a view of the size the app is built at.
        stage::Director::instance().setView(stage::View::createWithFrameSize("test", scale.viewSize()));
        stage::Engine::instance().setSurfaceSize(scale.surfaceSize());
        EXPECT_EQ(stage::Engine::instance().toView(c.mouse), c.wantViewPoint);

        const stage::Rect at = scale.toWindowRect(c.caret);
        EXPECT_EQ(at.origin, c.wantWindowRect.origin);
        EXPECT_EQ(at.size, c.wantWindowRect.size);
        // A click at the middle of that place lands in the middle of the scene's rectangle.
        const stage::Vec2 middle = stage::Engine::instance().toView(
            stage::Vec2(at.getMinX() + at.size.width / 2, at.getMinY() + at.size.height / 2));
        EXPECT_FLOAT_EQ(middle.x, c.caret.getMinX() + c.caret.size.width / 2);
        EXPECT_FLOAT_EQ(scale.viewSize().height - middle.y, c.caret.getMinY() + c.caret.size.height / 2);

        EXPECT_EQ(scale.toViewDistance(c.wheel), c.wantWheel);
    }
}

}  // namespace
