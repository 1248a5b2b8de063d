// The window renderer draws only what changed since the last frame and shows only that: every
// frame it keeps and shows must still be, pixel for pixel, the frame the headless renderer draws
// from scratch. Windows come from SDL's dummy video driver.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/base/RefPtr.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/render/FrameDamage.h"
#include "stage/render/DrawList.h"
#include "stage/render/Font.h"
#include "stage/render/Texture2D.h"
#include "stage/render/sdl/WindowPresenter.h"

using namespace stage;

namespace {

// First differing pixel of two RGBA frames, as text; empty when they are the same. What a window
// shows has no alpha: `colourOnly` leaves it out.
std::string firstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got, int w,
                            bool colourOnly = false) {
    if (want.size() != got.size()) return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size());
    const long n = colourOnly ? 3 : 4;
    for (size_t i = 0; i < want.size(); i += 4) {
        if (std::equal(want.begin() + long(i), want.begin() + long(i) + n, got.begin() + long(i))) continue;
        int p = int(i / 4);
        char buf[160];
        std::snprintf(buf, sizeof buf, "pixel (%d, %d): want %d,%d,%d,%d got %d,%d,%d,%d", p % w, p / w, want[i],
                      want[i + 1], want[i + 2], want[i + 3], got[i], got[i + 1], got[i + 2], got[i + 3]);
        return buf;
    }
    return {};
}

class WindowDrawTest : public stagetest::StageTest, public ::testing::WithParamInterface<WindowPresenter::Kind> {
protected:
    WindowDrawTest() : StageTest(Size(480, 320)) {}
    void SetUp() override {
        StageTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_sdl_ = SDL_CreateWindow("window-draw-test", 0, 0, 480, 320, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_sdl_, nullptr) << SDL_GetError();
        window_renderer_ = createWindowRenderer(window_sdl_, GetParam());
        ASSERT_TRUE(window_renderer_) << SDL_GetError();
        ASSERT_EQ(WindowPresenter::kindOf(window_renderer_->presenter()), GetParam());
    }
    void TearDown() override {
        window_renderer_.reset();
        headless_renderer_.reset();
        if (window_sdl_) SDL_DestroyWindow(window_sdl_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        StageTest::TearDown();
    }
    // Draws the scene three ways; fails at the first pixel where the window's kept frame, what
    // the window shows, or the frame kept without a window differs from the frame drawn from
    // scratch.
    void drawAndCompare(int frame) {
        renderer_->redrawAll();
        renderer_->render(scene_);
        window_renderer_->render(scene_);
        headless_renderer_->render(scene_);
        std::vector<uint8_t> want = renderer_->readPixels();
        ASSERT_EQ(firstDifference(want, headless_renderer_->readPixels(), 480), "")
            << "frame " << frame << ", headless";
        std::string kept = firstDifference(want, window_renderer_->readPixels(), 480);
        ASSERT_EQ(kept, "") << "frame " << frame << ", kept frame";
        std::string shown = firstDifference(want, window_renderer_->readShownPixels(), 480, true);
        ASSERT_EQ(shown, "") << "frame " << frame << ", shown";
    }

    SDL_Window* window_sdl_ = nullptr;
    std::unique_ptr<Renderer> window_renderer_;
    std::unique_ptr<Renderer> headless_renderer_ = Renderer::createHeadless(Size(480, 320));
};

TEST_P(WindowDrawTest, EveryFrameIsTheFrameDrawnFromScratchAndAStillFrameShowsNothing) {
    auto stripes = [](int x, int y) {
        return SDL_Color{uint8_t(40 + (x * 7) % 180), uint8_t(30 + (y * 5) % 200), uint8_t((x + y) % 256), 255};
    };
    auto roundish = [](int x, int y) {  // transparent corners, a soft edge, an opaque middle
        int dx = x - 32, dy = y - 20, d = dx * dx + dy * dy;
        uint8_t a = d > 400 ? 0 : d > 300 ? 120 : 255;
        return SDL_Color{200, uint8_t(x * 4), 60, a};
    };
    Sprite* bg = Sprite::create(pictures_.make("bg.png", 160, 100, stripes));
    bg->setPosition(240, 160);
    bg->setScale(3.f, 3.2f);
    scene_->addChild(bg, -1);
    Sprite* button = Sprite::create(pictures_.make("button.png", 64, 40, roundish));
    button->setPosition(100, 250);
    scene_->addChild(button);
    Sprite* spinner = Sprite::create(pictures_.make("spin.png", 50, 30, stripes));
    spinner->setPosition(380, 240);
    scene_->addChild(spinner);
    Label* banner = Label::createWithSystemFont("Tavrel \xE6\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4", "Arial", 60);
    banner->setTextColor(Color4B(255, 0, 0, 255));
    banner->setScale(1.2f, 1.0f);
    banner->setPosition(520, 150);
    scene_->addChild(banner);
    // A clipped corner (as an edit box clips its text), a translucent band, a rotated square.
    float clipShift = 0;
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        q.fillRect(world, Rect(20 + clipShift, 20, 200, 60), Color4B(0, 0, 90, 140));
        q.pushClip(world, Rect(30, 30, 120, 40));
        q.fillRect(world, Rect(0, 0, 480, 320), Color4B(250, 250, 250, 255));
        q.popClip();
        AffineTransform turn = world;
        turn.a = 0.8f, turn.b = 0.6f, turn.c = -0.6f, turn.d = 0.8f, turn.tx = 300 - clipShift, turn.ty = 40;
        q.fillRect(turn, Rect(0, 0, 50, 50), Color4B(10, 200, 10, 255));
    }));

    int frame = 0;
    for (; frame < 40; ++frame) {
        banner->setPositionX(520 - 13.f * float(frame));  // moves every frame
        spinner->setRotation(float(frame) * 9.f);         // the generic, rotated path
        if (frame % 7 == 3) button->setVisible(!button->isVisible());
        if (frame == 10) banner->setString("\xE5\xB9\xB3\xE5\xAE\x89 new text");
        if (frame == 14) banner->setTextColor(Color4B(255, 255, 0, 200));
        if (frame == 18) clipShift = 37;
        if (frame == 22) {
            Sprite* extra = Sprite::create(pictures_.make("extra.png", 30, 30, roundish));
            extra->setPosition(200, 80);
            extra->setTag(77);
            scene_->addChild(extra, 0);
        }
        if (frame == 26) scene_->removeChildByTag(77);
        if (frame == 28) bg->setTexture(pictures_.make("bg2.png", 160, 100, roundish));  // holes: clear colour shows
        if (frame == 31) {
            renderer_->setClearColor(Color4B(30, 60, 90, 255));
            window_renderer_->setClearColor(Color4B(30, 60, 90, 255));
            headless_renderer_->setClearColor(Color4B(30, 60, 90, 255));
        }
        if (frame == 34) bg->setScaleX(-3.f);  // mirrored: the generic path over the whole window
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_GE(window_renderer_->lastFrameStats().rects, 1u) << "frame " << frame;
    }
    // A moving banner over a still background is drawn and shown as a band, not the window.
    bg->setScaleX(3.f);
    drawAndCompare(frame++);
    for (int i = 0; i < 3; ++i, ++frame) {
        banner->setPositionX(300 - 5.f * float(i));
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_LT(window_renderer_->lastFrameStats().pixels, 480u * 320u / 2) << "frame " << frame;
    }
    // Nothing changes: nothing is drawn or shown.
    const uint64_t presents = window_renderer_->presenter()->presents();
    for (int i = 0; i < 3; ++i, ++frame) {
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_EQ(window_renderer_->lastFrameStats().rects, 0u);
        EXPECT_EQ(window_renderer_->lastFrameStats().pixels, 0u);
    }
    EXPECT_EQ(window_renderer_->presenter()->presents(), presents);
    // Uncovered: the window is shown whole again, without drawing.
    window_renderer_->windowExposed();
    EXPECT_EQ(window_renderer_->presenter()->presents(), presents + 1);
    EXPECT_EQ(firstDifference(renderer_->readPixels(), window_renderer_->readShownPixels(), 480, true), "");
}

// A large banner moving over a still picture (the scrolling text screen) is drawn again only near
// the edges of its strokes: where its ink covered a tile wholly, or missed it, in both frames,
// nothing changed. A recoloured or translucent banner is drawn again wholly. Every frame is the
// frame drawn from scratch.
TEST_P(WindowDrawTest, AMovingBannerIsDrawnAgainOnlyAlongItsStrokes) {
    auto stripes = [](int x, int y) {
        return SDL_Color{uint8_t(40 + (x * 7) % 180), uint8_t(30 + (y * 5) % 200), uint8_t((x + y) % 256), 255};
    };
    Sprite* bg = Sprite::create(pictures_.make("bg.png", 160, 100, stripes));
    bg->setPosition(240, 160);
    bg->setScale(3.f, 3.2f);
    scene_->addChild(bg, -1);
    Label* banner = Label::createWithSystemFont("\xE6\xB1\x89\xE5\xAD\x97 HE", "Arial", 320);
    banner->setTextColor(Color4B(255, 0, 0, 255));
    banner->setPosition(300, 160);
    scene_->addChild(banner);
    drawAndCompare(0);
    uint64_t moved = 0, band = 0;
    for (int frame = 1; frame <= 8; ++frame) {
        banner->setPositionX(300.f - 10.5f * float(frame));
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        moved += window_renderer_->lastFrameStats().pixels;
        band += uint64_t(banner->getBoundingBox().size.height + 20.f) * 480u;
    }
    EXPECT_GT(moved, 0u);
    EXPECT_LT(moved, band / 2);
    // A new colour, then a translucent one: all of its ink changes.
    banner->setTextColor(Color4B(0, 0, 255, 255));
    ASSERT_NO_FATAL_FAILURE(drawAndCompare(9));
    const uint64_t recoloured = window_renderer_->lastFrameStats().pixels;
    EXPECT_GT(recoloured, moved / 8);
    banner->setTextColor(Color4B(0, 0, 255, 120));
    for (int frame = 10; frame <= 12; ++frame) {
        banner->setPositionX(300.f - 10.5f * float(frame));
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_GE(window_renderer_->lastFrameStats().pixels, recoloured) << "frame " << frame;
    }
}

// Draws a label through another queue with its glyphs pushed together (each one `squeeze` of its
// place nearer the first), so that their bitmaps overlap.
class SqueezedText : public Canvas {
public:
    SqueezedText(Canvas& to, float squeeze) : to_(to), squeeze_(squeeze) {}
    void drawText(const TextRun& run, const AffineTransform& world, const Color4B& color) override {
        std::vector<PlacedGlyph> glyphs(run.glyphs, run.glyphs + run.count);
        for (PlacedGlyph& g : glyphs) g.x *= 1.f - squeeze_;
        TextRun squeezed = run;
        squeezed.glyphs = glyphs.data();
        to_.drawText(squeezed, world, color);
    }

private:
    Canvas& to_;
    float squeeze_;
};

// A banner that only moved over one plain colour (a rectangle, a picture of one colour, the clear
// colour), with nothing over it, is drawn by moving its glyphs; every other change (the colour
// under it, its own colour, a translucent colour, something over it, a picture of two colours
// under it, colour glyphs, glyphs that overlap) is drawn area by area. Either way every frame is
// the frame drawn from scratch, and each change shows on the next frame.
TEST_P(WindowDrawTest, ABannerMovedOverOnePlainColourIsTheFrameDrawnFromScratch) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4 * 4; ++i) rgba.insert(rgba.end(), {20, 90, 160, 255});
    RefPtr<Texture2D> plain(Texture2D::createWithRGBA(4, 4, rgba));
    rgba[5] = 91;
    RefPtr<Texture2D> mixed(Texture2D::createWithRGBA(4, 4, rgba));
    enum class Under { FILL, PLAIN_PICTURE, MIXED_PICTURE, NOTHING };
    Under under = Under::FILL;
    Color4B fill(240, 240, 200, 255);
    bool overlay = false;
    float squeeze = 0.f;
    Label* banner = Label::createWithSystemFont("\xE6\xB1\x89\xE5\xAD\x97 HEM", "Arial", 110);
    banner->retain();
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        const Rect all(0, 0, 480, 320);
        if (under == Under::FILL) q.fillRect(world, all, fill);
        if (under == Under::PLAIN_PICTURE)
            q.drawTexture(plain.get(), Rect(0, 0, 4, 4), world, all, Color4B(255, 255, 255, 255));
        if (under == Under::MIXED_PICTURE)
            q.drawTexture(mixed.get(), Rect(0, 0, 4, 4), world, all, Color4B(255, 255, 255, 255));
        if (squeeze > 0.f) {
            SqueezedText squeezed(q, squeeze);
            banner->visit(squeezed, world, 1.f);
        } else {
            banner->visit(q, world, 1.f);
        }
        if (overlay) q.fillRect(world, Rect(200, 100, 60, 120), Color4B(0, 150, 0, 255));
    }));
    banner->setTextColor(Color4B(200, 0, 30, 255));
    banner->setPosition(260, 160);
    float x = 260;
    // One change a step, then the banner moves by a fraction of a pixel more than a few pixels.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool moved;  // drawn by moving its glyphs
    };
    const Step steps[] = {
        {"moves over a rectangle", [] {}, true},
        {"the rectangle's colour", [&] { fill = Color4B(10, 10, 40, 255); }, false},
        {"moves again", [] {}, true},
        {"other characters, as many", [&] { banner->setString("\xE5\xB9\xB3\xE5\xAE\x89 WOW"); }, true},
        {"its colour", [&] { banner->setTextColor(Color4B(250, 250, 0, 255)); }, false},
        {"moves again", [] {}, true},
        {"something over it", [&] { overlay = true; }, false},
        {"moves under it", [] {}, false},
        {"nothing over it", [&] { overlay = false; }, false},
        {"a picture of one colour under it", [&] { under = Under::PLAIN_PICTURE; }, false},
        {"moves over it", [] {}, true},
        {"a picture of two colours under it", [&] { under = Under::MIXED_PICTURE; }, false},
        {"moves over it", [] {}, false},
        {"only the clear colour under it", [&] { under = Under::NOTHING; }, false},
        {"moves over it", [] {}, true},
        {"translucent", [&] { banner->setTextColor(Color4B(250, 250, 0, 160)); }, false},
        {"moves translucent", [] {}, false},
        {"opaque again, over a rectangle",
         [&] {
             banner->setTextColor(Color4B(0, 200, 255, 255));
             under = Under::FILL;
         },
         false},
        {"moves again", [] {}, true},
        {"glyphs pushed together", [&] { squeeze = 0.35f; }, false},
        {"moves pushed together", [] {}, false},
        {"apart again", [&] { squeeze = 0.f; }, false},
        {"moves again", [] {}, true},
    };
    ASSERT_NO_FATAL_FAILURE(drawAndCompare(0));
    int frame = 1;
    for (const Step& step : steps) {
        step.change();
        x -= 6.37f;
        banner->setPositionX(x);
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame)) << step.what;
        EXPECT_EQ(window_renderer_->lastFrameStats().textMoved, step.moved) << "frame " << frame << ": " << step.what;
        EXPECT_GE(window_renderer_->lastFrameStats().rects, 1u) << step.what;
        ++frame;
    }
    // Colour glyphs: never moved glyph by glyph.
    ASSERT_GE(FontLibrary::instance().emojiFont(), 0) << "no colour emoji font installed";
    banner->setString("\xF0\x9F\x8E\x89 AB");
    for (int i = 0; i < 2; ++i, ++frame) {
        x -= 6.37f;
        banner->setPositionX(x);
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_FALSE(window_renderer_->lastFrameStats().textMoved) << "frame " << frame;
    }
    banner->release();
}

// Characters drawn from a fallback font (emoji) are placed, for what a frame may change, by the
// glyphs of that font: a moving, growing emoji leaves nothing behind.
TEST_P(WindowDrawTest, FallbackFontGlyphsAreRedrawnWhereTheyWere) {
    ASSERT_GE(FontLibrary::instance().emojiFont(), 0) << "no colour emoji font installed";
    Label* emoji = Label::createWithSystemFont("\xF0\x9F\x8E\x89\xE2\x9D\xA4\xEF\xB8\x8F A", "Arial", 70);
    emoji->setPosition(120, 160);
    scene_->addChild(emoji);
    for (int frame = 0; frame < 12; ++frame) {
        emoji->setPositionX(120.f + 17.f * float(frame));
        emoji->setScale(1.f + 0.09f * float(frame % 5));
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
    }
}

// Changed areas that start on the same row but reach down by different amounts (one tile, three
// tiles) are played together: a command lying only in the lower rows of the taller one, still
// itself, is drawn again there all the same.
TEST_P(WindowDrawTest, ACommandBelowTheFirstRowOfItsAreasIsDrawnAgain) {
    // Scene y is up: view rows r0..r1 of a 320-row view are scene y 320 - r1 .. 320 - r0.
    auto rows = [](float x, float r0, float w, float r1) { return Rect(x, 320.f - r1, w, r1 - r0); };
    int frame = 0;
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        const uint8_t shade = uint8_t(60 + 40 * (frame % 2));  // changes every frame
        q.fillRect(world, Rect(0, 0, 480, 320), Color4B(30, 30, 30, 255));
        q.fillRect(world, rows(0, 0, 20, 20), Color4B(shade, 0, 0, 255));   // the first tile row only
        q.fillRect(world, rows(80, 0, 30, 90), Color4B(0, shade, 0, 255));  // three tile rows down
        q.fillRect(world, rows(85, 50, 20, 60), Color4B(0, 0, 250, 255));   // still, over the tall one
    }));
    for (; frame < 4; ++frame) {
        drawAndCompare(frame);
        if (HasFatalFailure()) return;
    }
}

// An opaque rectangle over the whole view but clipped to a box that moves a few pixels a frame:
// in a changed area along the box's edges it is the first command and covers the area, but only
// the part within its clip; the rest of the area is the clear colour again, as drawn from scratch.
TEST_P(WindowDrawTest, AClippedOpaqueCoverFirstInAnAreaLeavesTheRestCleared) {
    float shift = 0;
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        q.pushClip(world, Rect(40 + shift, 30 + 0.5f * shift, 150, 90));
        q.fillRect(world, Rect(0, 0, 480, 320), Color4B(250, 250, 250, 255));
        q.popClip();
    }));
    for (int frame = 0; frame < 6; ++frame) {
        shift = 7.f * float(frame);
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(frame));
        EXPECT_GE(window_renderer_->lastFrameStats().rects, 1u) << "frame " << frame;
    }
}

// A picture whose pixels are all one opaque colour is drawn as a fill of that colour, no copy of
// it made: the pixels are those of a rectangle of that colour over the same place, scaled, at
// fractions of a pixel, clipped and partly off the view alike; a picture of two colours is copied.
TEST_P(WindowDrawTest, AOneColourPictureIsDrawnAsARectangleOfItsColour) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 7 * 5; ++i) rgba.insert(rgba.end(), {30, 160, 90, 255});
    RefPtr<Texture2D> plain(Texture2D::createWithRGBA(7, 5, rgba));
    rgba[4 * 12 + 1] = 161;
    RefPtr<Texture2D> mixed(Texture2D::createWithRGBA(7, 5, rgba));
    ASSERT_TRUE(plain->isOneColor());
    EXPECT_EQ(plain->getOneColor(), Color4B(30, 160, 90, 255));
    ASSERT_FALSE(mixed->isOneColor());
    struct Place {
        Rect dst;
        bool clipped = false;
        Rect clip;
    };
    const Place places[] = {
        {Rect(10.4f, 20.6f, 123.3f, 77.8f), false, Rect()},
        {Rect(-40.5f, 250.2f, 200.f, 140.f), false, Rect()},                         // off the view's top left
        {Rect(100.f, 60.f, 300.7f, 201.1f), true, Rect(150.3f, 90.5f, 81.f, 47.f)},  // clipped inside
        {Rect(0, 0, 480, 320), false, Rect()},                                       // the whole view
    };
    const Texture2D* drawn = nullptr;
    Place at = places[0];
    bool asFill = false;
    scene_->addChild(stagetest::Painter::create([&](Canvas& q, const AffineTransform& world) {
        q.fillRect(world, Rect(0, 0, 480, 320), Color4B(200, 20, 20, 255));
        if (at.clipped) q.pushClip(world, at.clip);
        if (asFill)
            q.fillRect(world, at.dst, Color4B(30, 160, 90, 255));
        else
            q.drawTexture(drawn, Rect(0, 0, 7, 5), world, at.dst, Color4B(255, 255, 255, 255));
        if (at.clipped) q.popClip();
    }));
    for (const Place& p : places) {
        at = p;
        asFill = true;
        renderer_->redrawAll();
        renderer_->render(scene_);
        const std::vector<uint8_t> rectangle = renderer_->readPixels();
        asFill = false;
        drawn = plain.get();
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(0));
        EXPECT_EQ(firstDifference(rectangle, renderer_->readPixels(), 480), "")
            << "at " << p.dst.origin.x << ", " << p.dst.origin.y;
        EXPECT_EQ(window_renderer_->cachedBytes(), 0u) << "a copy of the one-colour picture was made";
    }
    drawn = mixed.get();
    at = places[0];
    ASSERT_NO_FATAL_FAILURE(drawAndCompare(1));
    EXPECT_GT(window_renderer_->cachedBytes(), 0u);
}

// The window changes size and back between two frames: its surface is made again and holds
// nothing of the frame, wherever it lies. The next frame, though nothing in it changed, is shown
// whole.
TEST_P(WindowDrawTest, AWindowResizedAndBackBetweenFramesShowsTheNextFrameWhole) {
    auto stripes = [](int x, int y) {
        return SDL_Color{uint8_t(40 + (x * 7) % 180), uint8_t(30 + (y * 5) % 200), uint8_t((x + y) % 256), 255};
    };
    Sprite* bg = Sprite::create(pictures_.make("bg.png", 160, 100, stripes));
    bg->setPosition(240, 160);
    bg->setScale(3.f, 3.2f);
    scene_->addChild(bg);
    ASSERT_NO_FATAL_FAILURE(drawAndCompare(0));
    Presenter* presenter = window_renderer_->presenter();
    // The window surface is handed out to be drawn into; a renderer's texture is not memory.
    const bool surface = GetParam() == WindowPresenter::Kind::SURFACE;
    EXPECT_EQ(presenter->frameMemory().pixels != nullptr, surface);
    for (int round = 1; round <= 3; ++round) {
        const FrameMemory before = presenter->frameMemory();
        SDL_SetWindowSize(window_sdl_, 300 + 10 * round, 200);
        SDL_SetWindowSize(window_sdl_, 480, 320);
        SDL_PumpEvents();
        // Not the same memory, even where the new surface lies where the old one did.
        if (surface) {
            EXPECT_NE(presenter->frameMemory().generation, before.generation) << "round " << round;
        }
        ASSERT_NO_FATAL_FAILURE(drawAndCompare(round));
    }
}

INSTANTIATE_TEST_SUITE_P(Presenters, WindowDrawTest,
                         ::testing::Values(WindowPresenter::Kind::SURFACE, WindowPresenter::Kind::TEXTURE),
                         [](const ::testing::TestParamInfo<WindowPresenter::Kind>& test) {
                             return test.param == WindowPresenter::Kind::SURFACE ? std::string("WindowSurface")
                                                                                 : std::string("RendererTexture");
                         });

// ---- Which rectangles change -------------------------------------------------------------------

DrawCommand fill(int x, int y, int w, int h, uint8_t red = 255) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::FILL;
    c.rect = Rect(float(x), float(y), float(w), float(h));
    c.color = Color4B(red, 0, 0, 255);
    c.clip = PixelRect{0, 0, 1000, 1000};
    c.bounds = PixelRect{x, y, x + w, y + h};
    return c;
}

// Whether the rectangles cover the pixel (x, y).
bool covers(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}
// Whether they cover every pixel of r.
bool coversAll(const std::vector<PixelRect>& rects, const PixelRect& r) {
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            if (!covers(rects, x, y)) return false;
    return true;
}

TEST(FrameDamageBetween, OnlyTheTilesOfTheCommandsThatDifferAreDrawnAgain) {
    constexpr int kW = 1000, kH = 1000;
    FrameDamage damage;
    DrawList a, b;
    for (DrawList* l : {&a, &b}) {
        l->add(fill(0, 0, 1000, 1000));
        l->add(fill(10, 10, 20, 20));
        l->add(fill(500, 500, 20, 20));
    }
    EXPECT_TRUE(damage.between(a, b, kW, kH).empty());

    // One command moves: where it was and where it is, and not the still one far away.
    DrawList moved;
    moved.add(fill(0, 0, 1000, 1000));
    moved.add(fill(14, 10, 20, 20));
    moved.add(fill(500, 500, 20, 20));
    std::vector<PixelRect> d = damage.between(a, moved, kW, kH);
    EXPECT_TRUE(coversAll(d, PixelRect{10, 10, 34, 30}));
    EXPECT_FALSE(covers(d, 510, 510));
    EXPECT_FALSE(covers(d, 200, 200));
    for (const PixelRect& r : d) {
        // Whole tiles of 32 x 32 pixels.
        EXPECT_EQ(r.x0 % 32, 0);
        EXPECT_EQ(r.y0 % 32, 0);
    }

    // Same place, other colour.
    DrawList recoloured;
    recoloured.add(fill(0, 0, 1000, 1000));
    recoloured.add(fill(10, 10, 20, 20, 7));
    recoloured.add(fill(500, 500, 20, 20));
    d = damage.between(a, recoloured, kW, kH);
    EXPECT_TRUE(coversAll(d, PixelRect{10, 10, 30, 30}));
    EXPECT_FALSE(covers(d, 510, 510));

    // A command added in the middle: only where it is; and removed again.
    DrawList inserted;
    inserted.add(fill(0, 0, 1000, 1000));
    inserted.add(fill(10, 10, 20, 20));
    inserted.add(fill(300, 300, 5, 5));
    inserted.add(fill(500, 500, 20, 20));
    for (const auto& [before, now] : {std::pair{&a, &inserted}, std::pair{&inserted, &a}}) {
        d = damage.between(*before, *now, kW, kH);
        EXPECT_TRUE(coversAll(d, PixelRect{300, 300, 305, 305}));
        EXPECT_FALSE(covers(d, 15, 15));
        EXPECT_FALSE(covers(d, 510, 510));
    }

    // Text is compared glyph by glyph.
    PlacedGlyph g1[2] = {{0x41, 0, 0, 10}, {0x42, 10, 0, 10}};
    PlacedGlyph g2[2] = {{0x41, 0, 0, 10}, {0x43, 10, 0, 10}};
    TextRun r1, r2;
    for (TextRun* r : {&r1, &r2}) {
        r->fontId = 0;
        r->fontSize = 20;
        r->ascent = 16;
        r->descent = 4;
        r->count = 2;
    }
    r1.glyphs = g1;
    r2.glyphs = g2;
    DrawList t1, t2, t3;
    t1.addText(fill(0, 0, 50, 20), r1);
    t2.addText(fill(0, 0, 50, 20), r1);
    t3.addText(fill(0, 0, 50, 20), r2);
    EXPECT_TRUE(damage.between(t1, t2, kW, kH).empty());
    EXPECT_TRUE(coversAll(damage.between(t1, t3, kW, kH), PixelRect{0, 0, 50, 20}));
    EXPECT_EQ(t1.textRun(t1[0]).glyphs[1].codepoint, 0x42u);
}

// The marked tiles come back as few rectangles: a run of tiles along a row, joined with the runs
// right above it that span the same tiles.
TEST(FrameDamageBetween, TheTilesJoinIntoFewRectangles) {
    struct Case {
        const char* what;
        std::vector<DrawCommand> was, is;
        std::vector<PixelRect> out;
    };
    const Case cases[] = {
        {"a banner's old and new place", {fill(0, 100, 800, 200)}, {fill(0, 104, 800, 200)}, {{0, 96, 800, 320}}},
        {"far apart",
         {fill(0, 0, 10, 10), fill(500, 400, 10, 10)},
         {fill(0, 0, 10, 10, 7), fill(500, 400, 10, 10, 7)},
         {{0, 0, 32, 32}, {480, 384, 512, 416}}},
        {"side by side in one row",
         {fill(0, 0, 10, 10), fill(40, 0, 10, 10)},
         {fill(0, 0, 10, 10, 7), fill(40, 0, 10, 10, 7)},
         {{0, 0, 64, 32}}},
        {"one under the other, as wide",
         {fill(0, 0, 40, 10), fill(0, 40, 40, 10)},
         {fill(0, 0, 40, 10, 7), fill(0, 40, 40, 10, 7)},
         {{0, 0, 64, 64}}},
    };
    for (const Case& c : cases) {
        DrawList before, now;
        before.add(fill(0, 0, 800, 480));
        now.add(fill(0, 0, 800, 480));
        for (const DrawCommand& d : c.was) before.add(d);
        for (const DrawCommand& d : c.is) now.add(d);
        FrameDamage damage;
        EXPECT_EQ(damage.between(before, now, 800, 480), c.out) << c.what;
    }
}

TEST(FrameDamageBetween, TheRectanglesStayInsideTheView) {
    // A change reaching past the view's right and bottom edges (a view not a whole number of tiles).
    DrawList before, now;
    before.add(fill(0, 0, 100, 70));
    now.add(fill(0, 0, 100, 70));
    now.add(fill(80, 40, 60, 60));
    FrameDamage damage;
    const std::vector<PixelRect> d = damage.between(before, now, 100, 70);
    ASSERT_FALSE(d.empty());
    EXPECT_TRUE(coversAll(d, PixelRect{80, 40, 100, 70}));
    for (const PixelRect& r : d) {
        EXPECT_GE(r.x0, 0);
        EXPECT_GE(r.y0, 0);
        EXPECT_LE(r.x1, 100);
        EXPECT_LE(r.y1, 70);
    }
}

TEST(WindowPresenterChoice, SoftwareOpenGLIsNoGpu) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"SWR (LLVM 11.0.1, 256 bits)", true},
        {"zink (lavapipe)", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Apple Software Renderer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"Apple M1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowPresenter::isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
