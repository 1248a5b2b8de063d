#pragma once
// Shared set-up for the drawing and widget tests: a running scene on a clean director with a
// window of the given size, a headless renderer of the same size, pictures made at run time in
// a temporary directory, and touch helpers in scene coordinates.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <utility>

#include "stage/base/MainQueue.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/render/TextureCache.h"
#include "tests/support/TestEngine.h"

namespace stagetest {

// Pictures written as PNG files into a fresh temporary directory, removed with the object.
class TempPictures {
public:
    TempPictures() {
        char tmpl[] = "/tmp/stage-pictures-XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
    }
    ~TempPictures() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    TempPictures(const TempPictures&) = delete;
    TempPictures& operator=(const TempPictures&) = delete;

    // A w x h picture; `pixel` gives the RGBA colour of each pixel (x right, y down).
    std::string make(const std::string& name, int w, int h, const std::function<SDL_Color(int, int)>& pixel) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                SDL_Color c = pixel(x, y);
                row[x * 4 + 0] = c.r;
                row[x * 4 + 1] = c.g;
                row[x * 4 + 2] = c.b;
                row[x * 4 + 3] = c.a;
            }
        }
        std::string path = dir_ + "/" + name;
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }
    std::string solid(const std::string& name, int w, int h, SDL_Color c) const {
        return make(name, w, h, [c](int, int) { return c; });
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

class StageTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

    explicit StageTest(stage::Size window = stage::Size(400.f, 300.f)) : window_(window) {}

    void SetUp() override {
        director()->reset();
        stage::TextureCache::instance().removeAllTextures();
        director()->setView(stage::View::createWithFrameSize("stage-test", window_));
        scene_ = stage::Scene::create();
        director()->runWithScene(scene_);
        director()->drawFrame(0.f);
        renderer_ = stage::Renderer::createHeadless(window_);
        ASSERT_TRUE(renderer_);
    }
    void TearDown() override {
        renderer_.reset();
        director()->reset();
        stage::TextureCache::instance().waitForPendingLoads();
        stage::MainQueue::instance().runPending();
        stage::TextureCache::instance().removeAllTextures();
        stage::ReleasePool::instance().drain();
    }

    static stage::Director* director() { return &stage::Director::instance(); }
    stage::EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    void draw() { renderer_->render(scene_); }
    // The pixel containing the scene point (x, y) (origin bottom left).
    stage::Color4B at(float x, float y) const { return renderer_->pixelAt(int(x), int(window_.height - y)); }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) director()->drawFrame(dt);
    }

    // Touches in scene coordinates.
    stage::Vec2 view(const stage::Vec2& p) const { return director()->convertToUI(p); }
    void press(const stage::Vec2& p, int id = 1) { dispatcher()->touchBegan(id, view(p)); }
    void move(const stage::Vec2& p, int id = 1) { dispatcher()->touchMoved(id, view(p)); }
    void release(const stage::Vec2& p, int id = 1) { dispatcher()->touchEnded(id, view(p)); }
    void tap(const stage::Vec2& p, int id = 1) {
        press(p, id);
        release(p, id);
    }

    stage::Size window_;
    stage::Scene* scene_ = nullptr;
    std::unique_ptr<stage::Renderer> renderer_;
    TempPictures pictures_;
};

// A node that draws whatever the test gives it.
class Painter : public stage::Node {
public:
    static Painter* create(std::function<void(stage::Canvas&, const stage::AffineTransform&)> paint) {
        auto* p = new Painter();
        p->init();
        p->paint_ = std::move(paint);
        p->autorelease();
        return p;
    }
    void draw(stage::Canvas& q, const stage::AffineTransform& world, float /*opacity*/) override { paint_(q, world); }

private:
    std::function<void(stage::Canvas&, const stage::AffineTransform&)> paint_;
};

inline bool near(const stage::Color4B& c, int r, int g, int b, int tol = 3) {
    return std::abs(int(c.r) - r) <= tol && std::abs(int(c.g) - g) <= tol && std::abs(int(c.b) - b) <= tol;
}

}  // namespace stagetest

namespace stage {
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
}  // namespace stage
