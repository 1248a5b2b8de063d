// The GPU player behind the renderer (Gles2ListPresenter on a real ES 2 context: Mesa through EGL,
// surfaceless) against the software player drawing the same scene from scratch: pictures scaled,
// turned, mirrored, tinted and translucent, parts of a picture (as a nine-slice card draws them),
// fills, clips, text upright, stretched, turned and in colour, frame after frame within the
// tolerance of the phone's pictures; a picture whose texture went is no longer drawn when the
// screen is shown again; a new context shows the same picture; and what a moving text hands to GL.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/render/Renderer.h"
#include "stage/render/Texture2D.h"
#include "stage/render/gles2/Gles2ListPresenter.h"
#include "tests/host/PictureFidelity.h"
#include "tests/stage/StageFixture.h"
#include "tests/support/EglTestContext.h"

using namespace stage;

namespace {

constexpr int kW = 800, kH = 480;

class Gles2PlayerTest : public stagetest::StageTest {
protected:
    Gles2PlayerTest() : StageTest(Size(kW, kH)) {}
    void SetUp() override {
        StageTest::SetUp();
        ASSERT_TRUE(egl_.make(kW, kH)) << egl_.why();
        auto presenter = std::make_unique<Gles2ListPresenter>(kW, kH);
        presenter_ = presenter.get();
        ASSERT_TRUE(presenter_->attach()) << presenter_->error();
        gpu_ = Renderer::createForPresenter(std::move(presenter));
        ASSERT_TRUE(gpu_);
    }
    void TearDown() override {
        if (presenter_ && presenter_->attached()) presenter_->release();
        gpu_.reset();
        StageTest::TearDown();
    }
    // Draws the scene both ways; the GPU's picture within the tolerance of the software frame.
    void drawAndCompare(const std::string& what) {
        renderer_->redrawAll();
        renderer_->render(scene_);
        gpu_->render(scene_);
        const hosttest::Fidelity f = hosttest::compareFidelity(renderer_->readPixels(), gpu_->readPixels(), kW, kH);
        EXPECT_TRUE(f.ok()) << what << ": " << f.describe();
    }

    egltest::Context egl_;
    Gles2ListPresenter* presenter_ = nullptr;
    std::unique_ptr<Renderer> gpu_;
};

SDL_Color stripes(int x, int y) {
    return SDL_Color{uint8_t(40 + (x * 7) % 180), uint8_t(30 + (y * 5) % 200), uint8_t((x + y) % 256), 255};
}

SDL_Color roundish(int x, int y) {  // transparent corners, a soft edge, an opaque middle
    const int dx = x - 32, dy = y - 20, d = dx * dx + dy * dy;
    return SDL_Color{200, uint8_t(x * 4), 60, uint8_t(d > 400 ? 0 : d > 300 ? 120 : 255)};
}

TEST_F(Gles2PlayerTest, FramesMatchTheSoftwarePlayerAndSurviveALostTextureAndContext) {
    Sprite* bg = Sprite::create(pictures_.make("bg.png", 160, 100, stripes));
    bg->setPosition(400, 240);
    bg->setScale(5.f, 4.8f);
    scene_->addChild(bg, -1);
    Sprite* button = Sprite::create(pictures_.make("button.png", 64, 40, roundish));
    button->setPosition(120, 380);
    button->setScale(2.f);
    scene_->addChild(button);
    Sprite* spinner = Sprite::create(pictures_.make("spin.png", 50, 30, stripes));
    spinner->setPosition(640, 360);
    spinner->setScale(2.f);
    scene_->addChild(spinner);
    const std::string ghostFile = pictures_.make("ghost.png", 64, 40, roundish);
    Sprite* ghost = Sprite::create(ghostFile);
    ghost->setPosition(300, 120);
    ghost->setOpacity(128);
    ghost->setColor(Color3B(120, 255, 90));
    ghost->setTag(5);
    scene_->addChild(ghost);
    Label* upright = Label::createWithSystemFont("Tavrel \xE6\xAC\xA2\xE8\xBF\x8E \xF0\x9F\x8E\x89", "Arial", 48);
    upright->setTextColor(Color4B(255, 255, 0, 255));
    upright->setPosition(400, 300);
    scene_->addChild(upright);
    Label* turned = Label::createWithSystemFont("\xE5\xB9\xB3\xE5\xAE\x89 turn", "Arial", 40);
    turned->setTextColor(Color4B(255, 0, 0, 220));
    turned->setPosition(560, 160);
    scene_->addChild(turned);
    // Three parts of one picture side by side, the middle one stretched (a card's slices); a
    // translucent band; a clipped fill; a turned square.
    const std::string card = pictures_.make("card.png", 30, 30, stripes);
    Sprite* holder = Sprite::create(card);
    holder->setVisible(false);
    scene_->addChild(holder);
    const Texture2D* cardTexture = holder->getTexture();
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        q.drawTexture(cardTexture, Rect(0, 0, 10, 30), world, Rect(40, 40, 10, 60), Color4B(255, 255, 255, 255));
        q.drawTexture(cardTexture, Rect(10, 0, 10, 30), world, Rect(50, 40, 120, 60), Color4B(255, 255, 255, 255));
        q.drawTexture(cardTexture, Rect(20, 0, 10, 30), world, Rect(170, 40, 10, 60), Color4B(255, 255, 255, 255));
        q.fillRect(world, Rect(20, 200, 300, 50), Color4B(0, 0, 90, 140));
        q.pushClip(world, Rect(400, 20, 120, 40));
        q.fillRect(world, Rect(0, 0, 800, 480), Color4B(250, 250, 250, 255));
        q.popClip();
        AffineTransform turn = world;
        turn.a = 0.8f, turn.b = 0.6f, turn.c = -0.6f, turn.d = 0.8f, turn.tx = 700, turn.ty = 40;
        q.fillRect(turn, Rect(0, 0, 50, 50), Color4B(10, 200, 10, 255));
    }));
    for (int frame = 0; frame < 12; ++frame) {
        upright->setPositionX(400 - 13.f * float(frame));
        spinner->setRotation(float(frame) * 17.f);
        turned->setRotation(float(frame) * 23.f);
        if (frame == 4) turned->setScale(1.6f, 1.2f);
        if (frame == 6) bg->setScaleX(-5.f);  // mirrored
        if (frame == 8) button->setOpacity(90);
        ASSERT_NO_FATAL_FAILURE(drawAndCompare("frame " + std::to_string(frame)));
    }

    // The translucent picture goes, its texture with it: shown again, it is not there.
    const std::vector<uint8_t> withGhost = gpu_->readPixels();
    scene_->removeChildByTag(5);
    ReleasePool::instance().drain();
    TextureCache::instance().removeTextureForKey(ghostFile);
    gpu_->windowExposed();
    const std::vector<uint8_t> exposed = gpu_->readPixels();
    EXPECT_NE(exposed, withGhost);
    renderer_->redrawAll();
    renderer_->render(scene_);
    EXPECT_TRUE(hosttest::compareFidelity(renderer_->readPixels(), exposed, kW, kH).ok());

    // A new context: textures and glyphs are made again, the same picture shows.
    gpu_->render(scene_);
    const std::vector<uint8_t> before = gpu_->readPixels();
    presenter_->detach();
    egl_.drop();
    ASSERT_TRUE(egl_.make(kW, kH)) << egl_.why();
    ASSERT_TRUE(presenter_->attach()) << presenter_->error();
    EXPECT_EQ(presenter_->player().textureCount(), 0u);
    ASSERT_TRUE(presenter_->redraw());
    EXPECT_EQ(gpu_->readPixels(), before);
    EXPECT_GT(presenter_->player().textureCount(), 0u);
    EXPECT_GT(presenter_->player().atlas().glyphCount(), 0u);
}

// How a picture is sampled follows how it is drawn, frame after frame, as the software player
// draws it: turned, each pixel is the texel under it (no colour between the picture's own);
// upright again, the same texture is filtered.
TEST_F(Gles2PlayerTest, APictureIsSampledNearestWhenTurnedAndFilteredWhenUpright) {
    Sprite* checker = Sprite::create(pictures_.make("checker.png", 2, 2, [](int x, int y) {
        return (x + y) % 2 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 255, 0, 255};
    }));
    checker->setPosition(400, 240);
    checker->setScale(150.f);
    scene_->addChild(checker);
    // Pixels of none of the picture's colours nor the black clear: colours mixed by filtering.
    auto mixed = [&] {
        gpu_->render(scene_);
        const std::vector<uint8_t> px = gpu_->readPixels();
        size_t n = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            const bool own =
                (px[i] == 255 && px[i + 1] == 0) || (px[i] == 0 && px[i + 1] == 255) || (px[i] == 0 && px[i + 1] == 0);
            if (!own || px[i + 2] != 0) ++n;
        }
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        checker->setRotation(10.f);
        EXPECT_EQ(mixed(), 0u) << "turned";
        checker->setRotation(0.f);
        EXPECT_GT(mixed(), 10000u) << "upright";
    }
}

// The GPU's screenshot is the PNG of what it shows; a disk that fills up fails it (as the window's
// --shot-on-exit relies on), and a folder that is not there too.
TEST_F(Gles2PlayerTest, TheScreenshotIsWhatShowsAndAFullDiskFailsIt) {
    Sprite* s = Sprite::create(pictures_.make("shot.png", 64, 40, stripes));
    s->setPosition(200, 150);
    s->setScale(3.f);
    scene_->addChild(s);
    gpu_->render(scene_);
    const std::string shot = pictures_.file("gpu-shot.png");
    ASSERT_TRUE(gpu_->saveScreenshot(shot));
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(decodeImageFile(shot, w, h, px));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_EQ(px, gpu_->readPixels());
    EXPECT_FALSE(gpu_->saveScreenshot("/dev/full"));
    EXPECT_FALSE(gpu_->saveScreenshot(pictures_.dir() + "/missing/dir/shot.png"));
}

TEST_F(Gles2PlayerTest, AMovingTextHandsGlItsVerticesOnly) {
    Label* banner = Label::createWithSystemFont("\xE6\xB1\x89\xE5\xAD\x97 HELLO \xE6\xB1\x89", "Arial", 160);
    banner->setTextColor(Color4B(255, 0, 0, 255));
    banner->setPosition(900, 240);
    scene_->addChild(banner);
    gpu_->render(scene_);
    const Gles2Player::Stats first = presenter_->player().lastStats();
    EXPECT_GT(first.pixelBytes, 0u) << "the glyphs go to GL once";
    for (int frame = 1; frame <= 30; ++frame) {
        banner->setPositionX(900.f - 21.f * float(frame));
        gpu_->render(scene_);
        const Gles2Player::Stats& s = presenter_->player().lastStats();
        EXPECT_EQ(s.pixelBytes, 0u) << "frame " << frame << ": glyphs uploaded again";
        EXPECT_LE(s.bytes * 100, uint64_t(kW) * kH * 4) << "frame " << frame;
        EXPECT_LE(s.drawCalls, 2u) << "frame " << frame;
    }
    // Still: nothing at all is handed over.
    gpu_->render(scene_);
    EXPECT_EQ(presenter_->player().lastStats().bytes, 0u);
    EXPECT_EQ(presenter_->player().lastStats().drawCalls, 1u);
}

}  // namespace
