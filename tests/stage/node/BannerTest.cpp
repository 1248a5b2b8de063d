// A banner far wider than the screen: drawn correctly, with glyph memory bounded by what is on
// screen rather than by the length of the text.
#include <algorithm>
#include <string>

#include "tests/stage/StageFixture.h"
#include "stage/base/Utf8.h"
#include "stage/node/Label.h"
#include "stage/render/GlyphCache.h"

using namespace stage;

namespace {

class BannerTest : public stagetest::StageTest {
protected:
    BannerTest() : StageTest(Size(1600, 960)) {}
    static std::string text(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) utf8Append(s, 0x4E00 + uint32_t(i) * 37);  // distinct CJK characters
        return s;
    }
    // Columns of the middle row that carry the banner's colour.
    int redColumns() const {
        int n = 0;
        for (int x = 0; x < 1600; ++x)
            for (int y = 300; y < 660; y += 6)
                if (renderer_->pixelAt(x, y).r > 200) {
                    ++n;
                    break;
                }
        return n;
    }
};

TEST_F(BannerTest, AWideBannerIsDrawnWhereverItIsWithBoundedGlyphMemory) {
    GlyphCache::instance().clear();
    Label* banner = Label::createWithSystemFont(text(50), "Arial", 310);
    banner->setTextColor(Color4B(255, 0, 0, 255));
    banner->setScale(1600.f / 800.f, 960.f / 480.f);
    scene_->addChild(banner);
    const float w = banner->getContentSize().width * 2.f;
    ASSERT_GT(w, 25000.f);  // some 31,000 pixels
    size_t peak = 0, most = 0;
    int emptyFrames = 0;
    for (float x = 1600 + w / 2 - 1000; x > -w / 2 + 1000; x -= 523) {
        banner->setPosition(x, 480);
        draw();
        if (redColumns() < 400) ++emptyFrames;  // the screen is always mostly covered by text
        peak = std::max(peak, GlyphCache::instance().bytes());
        most = std::max(most, GlyphCache::instance().count());
    }
    EXPECT_EQ(emptyFrames, 0);
    // Roughly three glyphs are on screen at a time; the cache keeps a few more within its budget,
    // never all fifty.
    EXPECT_LT(most, 20u);
    EXPECT_LE(peak, GlyphCache::instance().budgetBytes() + 4 * 650u * 650u * 2);
}

TEST_F(BannerTest, TextTooLargeForAGlyphIsStillDrawnToScale) {
    // 1000-unit text at scale 4: 4000-pixel glyphs would pass the glyph size limit, so they are
    // rasterised smaller and stretched; the ink still fills the glyph's place on screen.
    Label* huge = Label::createWithSystemFont("\xE2\x96\x88", "Arial", 1000);  // a full block
    huge->setTextColor(Color4B(255, 0, 0, 255));
    huge->setScale(4.f);
    huge->setPosition(800, 480);
    scene_->addChild(huge);
    draw();
    EXPECT_GT(renderer_->pixelAt(800, 480).r, 200);
    EXPECT_GT(renderer_->pixelAt(10, 480).r, 200);  // wider than the whole window
}

}  // namespace
