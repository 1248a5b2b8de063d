// Text whose transform is animated: a turned text keeps its colour and the glyphs it was
// rasterised with; a text whose scale changes every frame is drawn scaled from the glyphs it has
// (not rasterised again every frame) and rasterised afresh once its size holds; a label of fixed
// dimensions cuts the lines that do not fit, turned or not.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/node/Label.h"
#include "stage/render/GlyphCache.h"

using namespace stage;

namespace {

class AnimatedTextTest : public stagetest::StageTest {
protected:
    AnimatedTextTest() : StageTest(Size(400, 300)) {}
    static std::string block(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "\xE2\x96\x88";  // full blocks
        return s;
    }
    // Pixels of the frame that are mostly red / not black.
    int count(bool red) const {
        int n = 0;
        std::vector<uint8_t> px = renderer_->readPixels();
        for (size_t i = 0; i < px.size(); i += 4) {
            if (red ? (px[i] > 150 && px[i + 1] < 90 && px[i + 2] < 90) : (px[i] + px[i + 1] + px[i + 2] > 60)) ++n;
        }
        return n;
    }
    // Ink bounds (view pixels) of everything that is not black.
    bool ink(int& x0, int& y0, int& x1, int& y1) const {
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        std::vector<uint8_t> px = renderer_->readPixels();
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const uint8_t* p = &px[(size_t(y) * 400 + x) * 4];
                if (p[0] + p[1] + p[2] > 60) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        return x1 >= 0;
    }
};

TEST_F(AnimatedTextTest, TurnedTextKeepsItsColourAndItsGlyphs) {
    Label* l = Label::createWithSystemFont(block(3), "Arial", 40);
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    const int upright = count(true);
    ASSERT_GT(upright, 1000);
    const uint64_t before = GlyphCache::instance().rasterisedCount();
    for (int angle = 5; angle <= 360; angle += 5) {
        l->setRotation(float(angle));
        draw();
        // Red, not white; about as much of it at every angle.
        EXPECT_NEAR(count(true), upright, upright * 0.1) << angle << " degrees";
        EXPECT_LT(count(false) - count(true), upright * 0.1) << angle << " degrees";
    }
    EXPECT_EQ(GlyphCache::instance().rasterisedCount(), before) << "turning rasterised the glyphs again";
}

TEST_F(AnimatedTextTest, ChangingScaleDrawsScaledGlyphsUntilTheSizeHolds) {
    Label* l = Label::createWithSystemFont(block(2), "Arial", 40);
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(ink(x0, y0, x1, y1));
    const int w = x1 - x0;
    const uint64_t before = GlyphCache::instance().rasterisedCount();
    // A pulse: 24 frames up to 1.1, drawn to scale without a single new glyph.
    for (int k = 1; k <= 24; ++k) {
        const float scale = 1.f + 0.1f * float(k) / 24.f;
        l->setScale(scale);
        draw();
        ASSERT_TRUE(ink(x0, y0, x1, y1));
        EXPECT_NEAR(x1 - x0, w * scale, 2.0) << "frame " << k;
    }
    EXPECT_EQ(GlyphCache::instance().rasterisedCount(), before);
    // The size now holds: a few frames on, the glyphs are rasterised at it, once.
    for (int k = 0; k < 10; ++k) draw();
    const uint64_t settled = GlyphCache::instance().rasterisedCount();
    EXPECT_GT(settled, before);
    for (int k = 0; k < 6; ++k) draw();
    EXPECT_EQ(GlyphCache::instance().rasterisedCount(), settled);
    // A jump far from the drawn size is rasterised at once.
    l->setScale(3.f);
    draw();
    EXPECT_GT(GlyphCache::instance().rasterisedCount(), settled);
}

TEST_F(AnimatedTextTest, FixedDimensionsCutTheLinesThatDoNotFit) {
    // Ten lines of blocks centred in a 120 x 60 box: only the middle of them shows, inside the box.
    std::string text;
    for (int i = 0; i < 10; ++i) text += block(3) + "\n";
    text.pop_back();
    Label* l =
        Label::createWithSystemFont(text, "Arial", 30, Size(120, 60), TextHAlignment::CENTER, TextVAlignment::CENTER);
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(ink(x0, y0, x1, y1));
    EXPECT_GE(y0, 120 - 1);
    EXPECT_LE(y1, 180 + 1);
    EXPECT_GE(x0, 140 - 1);
    EXPECT_LE(x1, 260 + 1);
    EXPECT_GT(y1 - y0, 55);  // the box is filled from top to bottom
    // Turned a quarter: the cut turns with it (60 wide, 120 tall).
    l->setRotation(90);
    draw();
    ASSERT_TRUE(ink(x0, y0, x1, y1));
    EXPECT_GE(x0, 170 - 1);
    EXPECT_LE(x1, 230 + 1);
    EXPECT_GE(y0, 90 - 1);
    EXPECT_LE(y1, 210 + 1);
}

}  // namespace
