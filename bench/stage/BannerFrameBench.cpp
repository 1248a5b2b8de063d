// Frame cost and memory of the LED banner at 2400 x 1080, drawn the way every host draws (the
// headless runner's renderer, Renderer::createHeadless: each frame recorded, compared with the
// last one and drawn again where it changed):
//   1. a full-screen picture and a moving banner of 50 Chinese characters at size 310, scaled by
//      (W / 800, H / 480): median frame against one memcpy of a 2400 x 1080 RGBA frame, with the
//      share of the frame drawn again and the rectangles it took;
//   2. the same with an 800 x 480 option panel of 40 titled buttons over it;
//   3. glyph cache bytes + label state of the 50-character banner against a 5-character one,
//      the highest value over a whole pass.
// The ratios are printed at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "stage/base/Ref.h"
#include "stage/base/Utf8.h"
#include "stage/director/Engine.h"
#include "stage/node/Label.h"
#include "stage/node/Scene.h"
#include "stage/node/Sprite.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/Renderer.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

using namespace stage;

namespace {

using benchsupport::median;

constexpr float W = 2400.f, H = 1080.f;
constexpr float kFontSize = 310.f;
constexpr float kSpeed = 140.f * W / 800.f;  // speed index 2
constexpr float kFrame = 0.025f;

std::string g_dir;
std::vector<double> g_copyTimes, g_bannerTimes, g_panelTimes;
double g_mem50 = 0, g_mem5 = 0;

std::string makePicture(const std::string& name, int w, int h, bool rounded) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            uint8_t a = 255;
            if (rounded) {  // transparent corners, like a button picture
                int r = h / 4, cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
                a = (x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r ? 0 : 255;
            }
            row[x * 4 + 0] = uint8_t(40 + x * 150 / w);
            row[x * 4 + 1] = uint8_t(60 + y * 120 / h);
            row[x * 4 + 2] = uint8_t(rounded ? 200 : 90);
            row[x * 4 + 3] = a;
        }
    }
    std::string path = g_dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

std::string chinese(int count) {
    // Distinct common characters, so that every one is its own glyph.
    static const char* const kText =
        "\xE6\xAC\xA2\xE8\xBF\x8E\xE4\xBD\xBF\xE7\x94\xA8\xE6\x96\x87\xE5\xAD\x97\xE6\xBB\x9A\xE5\x8A\xA8"
        "\xE5\xB1\x8F\xE5\xB9\x95\xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA"
        "\xE6\xB0\x91\xE7\x94\x9F\xE6\xB4\xBB\xE5\xB7\xA5\xE4\xBD\x9C\xE5\xAD\xA6\xE4\xB9\xA0\xE5\xBF\xAB"
        "\xE4\xB9\x90\xE5\xB9\xB8\xE7\xA6\x8F\xE5\x81\xA5\xE5\xBA\xB7\xE5\xB9\xB3\xE5\xAE\x89\xE5\x8F\x91"
        "\xE5\xB1\x95\xE5\x89\x8D\xE8\xBF\x9B\xE6\x98\xA5\xE5\xA4\x8F\xE7\xA7\x8B\xE5\x86\xAC\xE5\xB1\xB1"
        "\xE6\xB0\xB4\xE6\x9C\x88\xE6\x98\x9F\xE9\xA3\x8E\xE4\xBA\x91\xE9\x9B\xA8\xE9\x9B\xAA\xE8\x8A\xB1"
        "\xE8\x8D\x89\xE6\xA0\x91\xE6\x9C\xA8";
    std::string all(kText), out;
    size_t bytes = utf8PrefixBytes(all, size_t(count));
    out = all.substr(0, bytes);
    return out;
}

struct BannerScene {
    Scene* scene = nullptr;
    Label* banner = nullptr;
    float x = 0.f, width = 0.f;

    explicit BannerScene(int chars, bool panel) {
        scene = Scene::create();
        scene->retain();
        Sprite* bg = Sprite::create(makePicture("bg.png", 800, 480, false));
        bg->setPosition(W / 2, H / 2);
        bg->setScale(W / 800.f, H / 480.f);
        scene->addChild(bg, -1);
        banner = Label::createWithSystemFont(chinese(chars), "Arial", kFontSize);
        banner->setTextColor(Color4B(255, 0, 0, 255));
        banner->setScale(W / 800.f, H / 480.f);
        scene->addChild(banner);
        width = banner->getContentSize().width * W / 800.f;
        x = W + width / 2;
        banner->setPosition(x, H / 2);
        if (panel) {
            ui::Layout* p = ui::Layout::create();
            p->setContentSize(Size(800, 480));
            p->setAnchorPoint(Vec2(0.5f, 0.5f));
            p->setPosition(W / 2, H / 2);
            p->setScale(W / 800.f, H / 480.f);
            scene->addChild(p);
            std::string pic = makePicture("btn.png", 200, 80, true);
            for (int i = 0; i < 40; ++i) {
                ui::Button* b = ui::Button::create(pic);
                b->setScale(0.5f, 0.6f);
                b->setTitleText(i % 2 ? "\xE5\xB7\xA6\xE7\xA7\xBB" : "Speed 2");
                b->setTitleFontSize(25);
                b->setPosition(Vec2(176.f + float(i % 8) * 80.f, 400.f - float(i / 8) * 70.f));
                if (i % 5 == 0) b->setEnabled(false);
                p->addChild(b);
            }
        }
    }
    ~BannerScene() { scene->release(); }
    void step() {
        x -= kSpeed * kFrame;
        if (x < -width / 2) x = W + width / 2;
        banner->setPosition(x, H / 2);
    }
};

void BM_FrameCopy(benchmark::State& state) {
    std::vector<uint8_t> a(size_t(W) * size_t(H) * 4, 1), b(a.size());
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        g_copyTimes.push_back(benchsupport::since(t0));
        a[g_copyTimes.size() % a.size()]++;
    }
    state.counters["median_ms"] = median(g_copyTimes) * 1e3;
}

void runFrames(benchmark::State& state, bool panel, std::vector<double>& times) {
    auto renderer = Renderer::createHeadless(Size(W, H));
    BannerScene s(50, panel);
    renderer->render(s.scene);  // first frame: pictures scaled, glyphs rasterised
    double drawn = 0, rects = 0;
    for (auto _ : state) {
        s.step();
        auto t0 = std::chrono::steady_clock::now();
        renderer->render(s.scene);
        times.push_back(benchsupport::since(t0));
        drawn += double(renderer->lastFrameStats().pixels);
        rects += double(renderer->lastFrameStats().rects);
        ReleasePool::instance().drain();
    }
    state.counters["drawn_share"] = drawn / double(times.size()) / (double(W) * double(H));
    state.counters["rects"] = rects / double(times.size());
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["x_copy"] = median(times) / std::max(1e-12, median(g_copyTimes));
}

void BM_BannerFrame(benchmark::State& state) { runFrames(state, false, g_bannerTimes); }
void BM_BannerWithPanelFrame(benchmark::State& state) { runFrames(state, true, g_panelTimes); }

// Highest glyph cache bytes + label state over one whole pass of the banner.
double passMemory(int chars) {
    GlyphCache::instance().clear();
    auto renderer = Renderer::createHeadless(Size(W, H));
    BannerScene s(chars, false);
    double peak = 0;
    const float step = 97.f;  // a pass in big steps: every glyph crosses the screen
    for (float x = W + s.width / 2; x > -s.width / 2; x -= step) {
        s.banner->setPosition(x, H / 2);
        renderer->render(s.scene);
        peak = std::max(peak, double(GlyphCache::instance().bytes() + s.banner->stateBytes()));
    }
    return peak;
}

void BM_BannerMemory(benchmark::State& state) {
    for (auto _ : state) {
        g_mem50 = passMemory(50);
        g_mem5 = passMemory(5);
    }
    state.counters["banner50_bytes"] = g_mem50;
    state.counters["banner5_bytes"] = g_mem5;
    state.counters["ratio"] = g_mem50 / std::max(1.0, g_mem5);
}

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
// The same frames in every run (the banner's first 1000 steps in from the right), so that how much
// of the screen the banner covers does not depend on how fast the machine is.
constexpr int kFrames = 1000;
BENCHMARK(BM_BannerFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BannerWithPanelFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);
BENCHMARK(BM_BannerMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-banner-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_dir = tmpl;
    // The services the scene's nodes reach (fonts, textures, settings).
    std::unique_ptr<Engine> engine = Engine::create(EngineConfig{});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double copy = median(g_copyTimes);
    if (copy > 0 && !g_bannerTimes.empty()) {
        std::printf("\nframe copy (memcpy 2400x1080 RGBA): %.3f ms\n", copy * 1e3);
        std::printf("banner frame:            median %.3f ms = %.2f x frame copy (target <= 1)\n",
                    median(g_bannerTimes) * 1e3, median(g_bannerTimes) / copy);
    }
    if (copy > 0 && !g_panelTimes.empty())
        std::printf("banner + 40-button panel: median %.3f ms = %.2f x frame copy (target <= 1.5)\n",
                    median(g_panelTimes) * 1e3, median(g_panelTimes) / copy);
    if (g_mem5 > 0)
        std::printf("banner memory: 50 chars %.0f bytes, 5 chars %.0f bytes, ratio %.2f (target <= 2)\n", g_mem50,
                    g_mem5, g_mem50 / g_mem5);
    TextureCache::instance().removeAllTextures();
    ReleasePool::instance().drain();
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
