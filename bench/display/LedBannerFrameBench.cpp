// Frame cost of the scrolling text screen's LED looks, headless at 2400 x 1080 (the software
// path): the real screen with a banner of 50 Chinese characters at the middle font size, the
// option panel hidden, one run per look (plain, dot-matrix at each LED size, glow, mirror,
// dot-matrix with glow). A frame is the director's step (the pass moves the banner) plus drawing
// it. Each look's median frame is printed, and its ratio to the plain banner's (target for
// dot-matrix: at most 1.5), with the time it took to make the look's pictures once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "app/display/BannerEffects.h"
#include "app/display/Game610GameSence.h"
#include "app/shell/GameSetting.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

using namespace stage;
using benchsupport::median;

namespace {

constexpr float W = 2400.f, H = 1080.f;
constexpr float kFrame = 0.025f;
constexpr int kWarmFrames = 40;
constexpr int kFrames = 400;  // 10 s of the pass

struct Look {
    const char* name;
    int dot, ledSize, glow, mirror;
};
const Look kLooks[] = {{"plain", 0, 2, 0, 0},
                       {"dot-matrix small", 1, 1, 0, 0},
                       {"dot-matrix middle", 1, 2, 0, 0},
                       {"dot-matrix large", 1, 3, 0, 0},
                       {"glow", 0, 2, 1, 0},
                       {"mirror", 0, 2, 0, 1},
                       {"dot-matrix+glow", 1, 2, 1, 0}};
constexpr int kLookCount = sizeof(kLooks) / sizeof(kLooks[0]);

struct Result {
    std::vector<double> times;
    double makeSeconds = 0;
};
Result g_results[kLookCount];

double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / double(v.size());
}

double p95(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() * 95 / 100];
}

std::string chinese50() {
    return "欢迎使用文字滚动屏幕显示器中国人民生活工作学习快乐幸福健康平安发展前进春夏秋冬山水月星风云雨雪花草树";
}

void BM_LedBanner(benchmark::State& state) {
    const Look& look = kLooks[state.range(0)];
    const BannerEffects::Keys& keys = BannerEffects::scrollingKeys();
    GameSetting::set(keys.dotMatrix, look.dot);
    GameSetting::set(keys.ledSize, look.ledSize);
    GameSetting::set(keys.glow, look.glow);
    GameSetting::set(keys.mirror, look.mirror);
    GameSetting::set(GameSetting::userInputContentStr, chinese50());

    Director* director = &Director::instance();
    const auto made0 = std::chrono::steady_clock::now();
    Scene* scene = Game610GameSence::createScene();
    Result& r = g_results[state.range(0)];
    r.makeSeconds = benchsupport::since(made0);
    if (scene == nullptr) {
        state.SkipWithError("no screen");
        return;
    }
    scene->retain();
    director->replaceScene(scene);
    director->drawFrame(0.f);
    Node* layer = scene->getChildren().empty() ? nullptr : scene->getChildren().front();
    Node* panel = nullptr;
    if (layer != nullptr)
        for (Node* child : layer->getChildren())
            if (std::strcmp(child->kind(), "layout") == 0) panel = child;
    if (panel == nullptr) {
        state.SkipWithError("the screen has no panel");
        scene->release();
        return;
    }
    panel->setVisible(false);
    auto renderer = Renderer::createHeadless(Size(W, H));
    // Into the screen: the banner enters from the right edge.
    for (int i = 0; i < kWarmFrames; ++i) {
        director->drawFrame(kFrame);
        renderer->render(scene);
        ReleasePool::instance().drain();
    }
    r.times.clear();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        director->drawFrame(kFrame);
        renderer->render(scene);
        r.times.push_back(benchsupport::since(t0));
        ReleasePool::instance().drain();
    }
    state.counters["median_ms"] = median(r.times) * 1e3;
    state.SetLabel(look.name);
    scene->release();
}

BENCHMARK(BM_LedBanner)->Unit(benchmark::kMillisecond)->DenseRange(0, kLookCount - 1)->Iterations(kFrames);

}  // namespace

int main(int argc, char** argv) {
    const benchsupport::AppRun run("ledbanner");
    if (!run.ok()) return 1;
    benchsupport::AppRun::startDirector(Size(W, H));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double plain = mean(g_results[0].times);
    if (plain > 0) {
        std::printf("\nscrolling banner, 50 Chinese characters at size 220, 2400x1080, panel hidden\n");
        std::printf("(target: dot-matrix at most 1.5 x the plain banner, by the mean frame: a banner that moves by\n");
        std::printf(" whole LEDs changes nothing in most frames, so its median frame says little)\n");
        for (int i = 0; i < kLookCount; ++i) {
            const Result& r = g_results[i];
            if (r.times.empty()) continue;
            std::printf(
                "  %-18s mean %7.3f ms = %5.2f x plain, median %7.3f ms, 95th %7.3f ms; screen made in %6.1f ms\n",
                kLooks[i].name, mean(r.times) * 1e3, mean(r.times) / plain, median(r.times) * 1e3, p95(r.times) * 1e3,
                r.makeSeconds * 1e3);
        }
    }
    return 0;
}
