// Frame cost of the animated text screen, headless at 2400 x 1080: the real screen with a text of
// 50 Chinese characters at the largest font size (440), the option panel hidden, one run per
// action (still, blink, pulse, spin, hop, fade). A frame is the director's step (the action moves
// the text) plus drawing it. Each action's median frame is printed as a ratio to one memcpy of a
// 2400 x 1080 RGBA frame measured in the same run, with the glyphs rasterised per frame once the
// first cycle is done (0 means the text is drawn from cached glyphs) and the largest glyph drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "app/display/Game610GameSence2.h"
#include "app/shell/GameSetting.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/node/Label.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/Font.h"
#include "stage/render/GlyphCache.h"
#include "stage/render/Renderer.h"

using namespace stage;
using benchsupport::median;

namespace {

constexpr float W = 2400.f, H = 1080.f;
constexpr float kFrame = 0.025f;
constexpr int kWarmFrames = 160;  // 4 s: a whole cycle of every action (fade: 3 s)
constexpr int kFrames = 240;      // then 6 s timed

const char* const kNames[7] = {"", "still", "blink", "pulse", "spin", "hop", "fade"};

std::vector<double> g_copyTimes;
struct Result {
    std::vector<double> times;
    double rasterisedPerFrame = 0;
    int largestGlyph = 0;
};
Result g_results[7];

std::string chinese50() {
    // 50 distinct common characters, so that every one is its own glyph.
    return "欢迎使用文字滚动屏幕显示器中国人民生活工作学习快乐幸福健康平安发展前进春夏秋冬山水月星风云雨雪花草树";
}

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

// The screen's text label (the layer's only label child) and its panel (its layout child).
template <class T>
T* childOfKind(Node* parent, const char* kind) {
    for (Node* child : parent->getChildren())
        if (std::strcmp(child->kind(), kind) == 0) return dynamic_cast<T*>(child);
    return nullptr;
}

// The largest glyph bitmap of the label at its current on-screen size.
int largestGlyph(Label* label) {
    const AffineTransform w = label->getNodeToWorldTransform();
    const float sy = std::hypot(w.c, w.d), sx = std::hypot(w.a, w.b);
    const int px = int(std::lround(label->getSystemFontSize() * sy));
    const int hdpi = std::clamp(int(std::lround(72.f * sx / sy)), 8, 1024);
    const int fontId = FontLibrary::instance().resolve(label->getSystemFontName());
    int largest = 0;
    for (const PlacedGlyph& g : label->getGlyphs())
        if (const GlyphBitmap* b = GlyphCache::instance().glyph(fontId, px, hdpi, g.codepoint))
            largest = std::max({largest, b->width, b->height});
    return largest;
}

void BM_AnimatedText(benchmark::State& state) {
    const int action = int(state.range(0));
    auto& store = SettingsStore::instance();
    store.setIntegerForKey(GameSetting::userSelectdFontActionIndex2.name, action);
    store.setIntegerForKey(GameSetting::userSelectdFontSizeIndex2.name, 4);
    store.setStringForKey(GameSetting::userInputContentStr2.name, chinese50());

    Director* director = &Director::instance();
    Scene* scene = Game610GameSence2::createScene();
    if (scene == nullptr) {
        state.SkipWithError("no screen");
        return;
    }
    scene->retain();
    director->replaceScene(scene);
    director->drawFrame(0.f);
    Node* layer = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
    Label* text = layer ? childOfKind<Label>(layer, "label") : nullptr;
    Node* panel = layer ? childOfKind<Node>(layer, "layout") : nullptr;
    if (text == nullptr || panel == nullptr) {
        state.SkipWithError("the screen has no text or no panel");
        scene->release();
        return;
    }
    panel->setVisible(false);
    Result& r = g_results[action];
    r.largestGlyph = largestGlyph(text);  // at the size the text is first drawn, and kept at

    auto renderer = Renderer::createHeadless(Size(W, H));
    for (int i = 0; i < kWarmFrames; ++i) {
        director->drawFrame(kFrame);
        renderer->render(scene);
        ReleasePool::instance().drain();
    }
    r.times.clear();
    const uint64_t before = GlyphCache::instance().rasterisedCount();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        director->drawFrame(kFrame);
        renderer->render(scene);
        r.times.push_back(benchsupport::since(t0));
        ReleasePool::instance().drain();
    }
    r.rasterisedPerFrame =
        double(GlyphCache::instance().rasterisedCount() - before) / double(std::max<size_t>(1, r.times.size()));
    state.counters["median_ms"] = median(r.times) * 1e3;
    state.counters["x_copy"] = median(r.times) / std::max(1e-12, median(g_copyTimes));
    state.counters["rasterised_per_frame"] = r.rasterisedPerFrame;
    state.SetLabel(kNames[action]);
    scene->release();
}

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_AnimatedText)->Unit(benchmark::kMillisecond)->DenseRange(1, 6)->Iterations(kFrames);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::AppRun run("animated");
    if (!run.ok()) return 1;
    benchsupport::AppRun::startDirector(Size(W, H));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double copy = median(g_copyTimes);
    if (copy > 0) {
        std::printf("\nframe copy (memcpy 2400x1080 RGBA): %.3f ms\n", copy * 1e3);
        std::printf("animated text, 50 Chinese characters at size 440, panel hidden (target <= 6 x frame copy):\n");
        for (int a = 1; a <= 6; ++a) {
            const Result& r = g_results[a];
            if (r.times.empty()) continue;
            std::printf(
                "  %-6s median %7.3f ms = %5.2f x frame copy, glyphs rasterised per frame %.2f, largest glyph %d px\n",
                kNames[a], median(r.times) * 1e3, median(r.times) / copy, r.rasterisedPerFrame, r.largestGlyph);
        }
    }
    return 0;
}
