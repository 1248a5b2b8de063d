// Renderers let go of their copies of a texture the moment it goes, not frames later; copies of
// textures still alive stay.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/RefPtr.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"

using namespace stage;

namespace {

// A translucent picture (so that its on-screen copies carry runs too).
RefPtr<Texture2D> picture(int w, int h, uint8_t red) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = red;
        px[i + 3] = (i / 4) % 3 == 0 ? 255 : 128;
    }
    return RefPtr<Texture2D>(Texture2D::createWithRGBA(w, h, std::move(px)));
}

// Every kind of copy the renderer makes of a picture: on-screen sizes (drawn as it is and
// doubled, which needs its source) and the upload (drawn turned).
void drawEveryWay(Renderer& r, const Texture2D* t) {
    const Rect src(0, 0, float(t->getPixelsWide()), float(t->getPixelsHigh()));
    AffineTransform at = AffineTransform::identity();
    at.tx = 10;
    at.ty = 10;
    r.drawTexture(t, src, at, src, Color4B(255, 255, 255, 255));
    at.a = at.d = 2.f;
    r.drawTexture(t, src, at, src, Color4B(255, 255, 255, 255));
    AffineTransform turned = AffineTransform::identity();
    turned.a = turned.d = std::cos(0.5f);
    turned.b = std::sin(0.5f);
    turned.c = -std::sin(0.5f);
    turned.tx = turned.ty = 60;
    r.drawTexture(t, src, turned, src, Color4B(255, 255, 255, 255));
}

TEST(TextureReleaseTest, EveryRendererDropsTheCopiesOfAReleasedTextureAtOnce) {
    testsupport::TestEngine engine_;
    auto both = Renderer::createHeadless(Size(200, 150));
    auto onlyKept = Renderer::createHeadless(Size(200, 150));
    ASSERT_TRUE(both && onlyKept);
    RefPtr<Texture2D> gone = picture(30, 20, 200);
    RefPtr<Texture2D> kept = picture(24, 16, 40);

    both->beginFrame();
    drawEveryWay(*both, gone.get());
    drawEveryWay(*both, kept.get());
    both->endFrame();
    onlyKept->beginFrame();
    drawEveryWay(*onlyKept, kept.get());
    onlyKept->endFrame();
    ASSERT_GT(onlyKept->cachedBytes(), 0u);
    // The gone texture's source alone is 30 x 20 ARGB pixels.
    ASSERT_GE(both->cachedBytes(), onlyKept->cachedBytes() + 30u * 20u * 4u);

    gone = nullptr;
    ReleasePool::instance().drain();  // the creator's reference
    // No frame has passed: the copies went with the texture; the other texture's are all there.
    EXPECT_EQ(both->cachedBytes(), onlyKept->cachedBytes());

    kept = nullptr;
    ReleasePool::instance().drain();
    EXPECT_EQ(both->cachedBytes(), 0u);
    EXPECT_EQ(onlyKept->cachedBytes(), 0u);
}

TEST(TextureReleaseTest, ATextureOutlivingItsRendererIsFine) {
    testsupport::TestEngine engine_;
    RefPtr<Texture2D> t = picture(8, 8, 90);
    {
        auto r = Renderer::createHeadless(Size(64, 64));
        ASSERT_TRUE(r);
        r->beginFrame();
        drawEveryWay(*r, t.get());
        r->endFrame();
    }
    // The renderer that is gone is no longer told; the one that lives is.
    auto later = Renderer::createHeadless(Size(64, 64));
    ASSERT_TRUE(later);
    later->beginFrame();
    drawEveryWay(*later, t.get());
    later->endFrame();
    ASSERT_GT(later->cachedBytes(), 0u);
    t = nullptr;
    ReleasePool::instance().drain();
    EXPECT_EQ(later->cachedBytes(), 0u);
}

}  // namespace
