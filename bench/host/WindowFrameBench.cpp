// Cost of one frame of the desktop window: the real app's scrolling text scene, the banner moving,
// each frame run by the director (actions, the scene's visit), drawn where it changed and shown
// through the window presenter, in a window of SDL's dummy video driver (no display, no browser).
// Cases: 1280 x 768 and 2400 x 1080, "欢迎光临" and 50 Chinese characters, panel hidden and shown.
// For comparison, the same frames drawn whole, from scratch, without a window (what a window
// drawing and showing everything would at least cost).
//
// Figures per case: CPU time per frame, cores at the app's 40 frames a second, and the pixels drawn
// again and shown per frame against the whole window.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "stage/director/Engine.h"
#include "app/shell/AppEntry.h"
#include "host/common/AppHost.h"
#include "host/common/NodeTree.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/input/EventDispatcher.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/Renderer.h"
#include "stage/render/sdl/WindowPresenter.h"

namespace {

using benchsupport::processSeconds;

constexpr float kFrame = 0.025f;
constexpr int kFrames = 400;  // 10 s of the banner

const std::string kFour = "\xE6\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4";  // 欢迎光临
std::string fifty() {
    // "欢迎光临本店新品上市全场八折" repeated, cut at 50 characters.
    const std::string unit =
        "\xE6\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4\xE6\x9C\xAC\xE5\xBA\x97\xE6\x96\xB0\xE5\x93\x81\xE4\xB8\x8A"
        "\xE5\xB8\x82\xE5\x85\xA8\xE5\x9C\xBA\xE5\x85\xAB\xE6\x8A\x98";
    std::string s;
    for (int i = 0; i < 4; ++i) s += unit;
    return s.substr(0, 50 * 3);
}

const stage::Node* findPicture(const stage::Node* n, const std::string& picture) {
    if (!n) return nullptr;
    stage::ValueFields fields;
    n->describe(fields);
    for (const auto& [k, v] : fields)
        if (k == "picture" && v.asString() == picture) return n;
    for (const stage::Node* c : n->getChildren())
        if (const stage::Node* hit = findPicture(c, picture)) return hit;
    return nullptr;
}

// The app on the banner scene with the given text, drawn by `draw`.
class BannerApp {
public:
    BannerApp(int w, int h, const std::string& text, bool panel, bool window) : w_(w), h_(h) {
        char tmpl[] = "/tmp/tavrel-window-bench-XXXXXX";
        dir_ = mkdtemp(tmpl) ? tmpl : "";
        host::HostOptions o;
        o.size = stage::Size(float(w), float(h));
        o.dataDir = dir_;
        o.dataDirGiven = true;
        o.sceneName = "Game610GameSence";
        std::string error;
        if (!host_.setUp(o, "", error)) return;
        stage::SettingsStore::instance().setStringForKey("userInputContentStr", text);
        if (window) {
            window_ = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
            renderer_ = stage::createWindowRenderer(window_);
        } else {
            renderer_ = stage::Renderer::createHeadless(stage::Size(float(w), float(h)));
        }
        if (!renderer_) return;
        host_.setDrawTarget([this](stage::Scene* s) { renderer_->render(s); });
        if (host_.launch(
                [] {
                    tavrelEntry(nullptr);
                    return stage::Engine::instance().application();
                },
                error) != 0)
            return;
        frames(150);  // loaded, on the banner scene
        if (!panel) {
            stage::Scene* scene = stage::Director::instance().getRunningScene();
            const stage::Node* submit = findPicture(scene, "game610_button_submit.png");
            if (!submit) return;
            stage::Rect box = host::windowBox(submit, float(h));
            stage::Vec2 at(box.getMidX(), box.getMidY());
            stage::EventDispatcher* d = stage::Director::instance().getEventDispatcher();
            d->touchBegan(0, at);
            frames(1);
            d->touchEnded(0, at);
            frames(2);
        }
        ok_ = true;
    }
    ~BannerApp() {
        host_.shutdown();
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            host::AppHost::settleBackgroundWork(10);
            host_.frame(kFrame);
        }
    }
    void frame() { host_.frame(kFrame); }
    stage::Renderer& renderer() { return *renderer_; }
    double windowPixels() const { return double(w_) * h_; }

private:
    int w_, h_;
    std::string dir_;
    host::AppHost host_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<stage::Renderer> renderer_;
    bool ok_ = false;
};

void runCase(benchmark::State& state, int w, int h, int chars, bool panel, bool window) {
    BannerApp app(w, h, chars == 4 ? kFour : fifty(), panel, window);
    if (!app.ok()) {
        state.SkipWithError("the banner scene did not come up");
        return;
    }
    uint64_t drawn = 0, shownBefore = window ? app.renderer().presenter()->pixelsPresented() : 0;
    int n = 0;
    const double cpu0 = processSeconds();
    for (auto _ : state) {
        if (!window) app.renderer().redrawAll();  // from scratch: what drawing everything costs
        app.frame();
        drawn += window ? app.renderer().lastFrameStats().pixels : uint64_t(app.windowPixels());
        ++n;
    }
    const double cpu = processSeconds() - cpu0;
    const double shown = window ? double(app.renderer().presenter()->pixelsPresented() - shownBefore) : 0;
    state.counters["drawn_share"] = double(drawn) / n / app.windowPixels();
    if (window) state.counters["shown_share"] = shown / n / app.windowPixels();
    // Cores at 40 frames a second: CPU seconds per frame times 40 (what the window runs at).
    state.counters["cores_at_40fps"] = cpu / n * 40.0;
}

void registerAll() {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1280, 768}, Size{2400, 1080}})
        for (int chars : {4, 50})
            for (bool panel : {false, true})
                for (bool window : {true, false}) {
                    char name[96];
                    std::snprintf(name, sizeof name, "%s/%dx%d/%dchars/panel_%s", window ? "Window" : "HeadlessWhole",
                                  s.w, s.h, chars, panel ? "shown" : "hidden");
                    benchmark::RegisterBenchmark(
                        name, [=](benchmark::State& st) { runCase(st, s.w, s.h, chars, panel, window); })
                        ->Iterations(kFrames)
                        ->Unit(benchmark::kMillisecond)
                        ->MeasureProcessCPUTime();
                }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no SDL video: %s\n", SDL_GetError());
        return 1;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
