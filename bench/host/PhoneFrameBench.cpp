// Cost of one frame of the phone host: the real app's scrolling text scene (50 Chinese characters,
// panel hidden) at 2400 x 1080, each frame run through PhoneHost::drawFrame on Mesa's software
// OpenGL ES 2 through EGL (surfaceless pbuffer), and finished (glFinish, as a swap would) so that
// the driver's work is in it. Two ways of drawing, side by side:
// - gpu_lists (the phone's): the frame's draw list played by the GPU player, pictures and glyphs
//   on the GPU once, each frame the vertices that moved;
// - software_frames (the earlier one): the changed areas drawn in memory, converted to RGBA,
//   uploaded into the frame's texture and drawn as one quad.
// The desktop window's path is bench/host/WindowFrameBench.cpp (same scene and size).
// scripts/phone-bench-vs-floor.sh runs it in alternated rounds with a floor program of the same
// banner (built apart from the project).
//
// Figures: CPU time per frame, and that time as a ratio to one memcpy of a whole frame; the bytes
// handed to GL per frame (pixels, vertices, uniforms) and their share of a frame's bytes; the draw
// calls per frame.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "stage/director/Engine.h"
#include "app/shell/AppEntry.h"
#include "host/common/NodeTree.h"
#include "host/phone/PhoneHost.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/gles2/Gles2SurfacePresenter.h"

namespace {

using benchsupport::processSeconds;

// Launches the app in a phone host on a throwaway data directory, draws frames until its scene is
// up, and taps the submit button to leave the state being measured. It then times plain memcpys
// and a fixed run of further frames with the same CPU clock. main has to make the GL context
// current first, because the host draws into it on this thread. Time inside the app comes from a
// variable moved by hand, so the same frames are drawn on a slow machine and on a fast one.
constexpr int kW = 2400, kH = 1080;
constexpr int kFrames = 400;

// Each character here is 3 bytes of UTF-8: a unit of 14 is 42 bytes, four units are 168, and the
// cut at 150 bytes leaves 50 whole characters. A length that is no multiple of 3 would split one.
std::string fifty() {
    const std::string unit =
        "\xE6\xAC\xA2\xE8\xBF\x8E\xE5\x85\x89\xE4\xB8\xB4\xE6\x9C\xAC\xE5\xBA\x97\xE6\x96\xB0\xE5\x93\x81\xE4\xB8\x8A"
        "\xE5\xB8\x82\xE5\x85\xA8\xE5\x9C\xBA\xE5\x85\xAB\xE6\x8A\x98";
    std::string s;
    for (int i = 0; i < 4; ++i) s += unit;
    return s.substr(0, 50 * 3);
}

bool makeContext() {
    EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return false;
    const EGLint want[] = {EGL_SURFACE_TYPE,
                           EGL_PBUFFER_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_ES2_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_ALPHA_SIZE,
                           8,
                           EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    // The call also succeeds when no config matches, so the count has to be looked at as well.
    if (!eglChooseConfig(d, want, &config, 1, &found) || found < 1) return false;
    const EGLint size[] = {EGL_WIDTH, kW, EGL_HEIGHT, kH, EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(d, config, size);
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, version);
    return s != EGL_NO_SURFACE && c != EGL_NO_CONTEXT && eglMakeCurrent(d, s, s, c);
}

// Depth first, the node itself before its children, so with several matches the first in tree
// order wins. Returns null when there is none.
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

void PhoneFrame(benchmark::State& state, host::PhoneHost::Drawing drawing) {
    char tmpl[] = "/tmp/tavrel-phone-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl) ? tmpl : "";
    host::HostOptions o;
    o.sceneName = "Game610GameSence";
    double clock = 0;
    {
        host::PhoneHost phone(
            [] {
                tavrelEntry(nullptr);
                return stage::Engine::instance().application();
            },
            o);
        phone.setClock([&] { return clock; });
        phone.setDrawing(drawing);
        phone.setDataDir(dir);
        phone.surfaceCreated();
        phone.surfaceChanged(kW, kH);
        if (!phone.launched()) {
            state.SkipWithError("the phone host did not launch");
            return;
        }
        stage::SettingsStore::instance().setStringForKey("userInputContentStr", fifty());
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                host::AppHost::settleBackgroundWork(10);
                phone.drawFrame();
                glFinish();
                clock += 0.025;
            }
        };
        frames(150);
        const stage::Node* submit =
            findPicture(stage::Director::instance().getRunningScene(), "game610_button_submit.png");
        if (!submit) {
            state.SkipWithError("the banner scene did not come up");
            return;
        }
        const stage::Rect box = host::windowBox(submit, float(kH));
        phone.touchDown(0, box.getMidX(), box.getMidY());
        frames(1);
        phone.touchUp(0, box.getMidX(), box.getMidY());
        frames(10);

        // One frame's memcpy, the unit of the ratio.
        std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
        const double m0 = processSeconds();
        for (int i = 0; i < 50; ++i) {
            std::memcpy(b.data(), a.data(), a.size());
            benchmark::DoNotOptimize(b.data());
        }
        const double memcpySeconds = (processSeconds() - m0) / 50;

        uint64_t bytes = 0, calls = 0;
        int n = 0;
        const double cpu0 = processSeconds();
        for (auto _ : state) {
            phone.drawFrame();
            glFinish();
            clock += 0.025;
            const stage::Gles2SurfacePresenter::GlTraffic t = phone.presenter()->lastTraffic();
            bytes += t.bytes;
            calls += t.drawCalls;
            ++n;
        }
        const double cpu = (processSeconds() - cpu0) / n;
        state.counters["cpu_ms_per_frame"] = cpu * 1000;
        state.counters["memcpy_ms"] = memcpySeconds * 1000;
        state.counters["ratio_to_memcpy"] = cpu / memcpySeconds;
        state.counters["bytes_to_gl_per_frame"] = double(bytes) / n;
        state.counters["bytes_share_of_frame"] = double(bytes) / n / (double(kW) * kH * 4);
        state.counters["draw_calls_per_frame"] = double(calls) / n;
        phone.end();
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!makeContext()) {
        std::fprintf(stderr, "no ES 2 context on Mesa's surfaceless EGL\n");
        return 1;
    }
    const std::pair<const char*, host::PhoneHost::Drawing> ways[] = {
        {"Phone/2400x1080/50chars/panel_hidden/gpu_lists", host::PhoneHost::Drawing::GPU_LISTS},
        {"Phone/2400x1080/50chars/panel_hidden/software_frames", host::PhoneHost::Drawing::SOFTWARE_FRAMES},
    };
    for (const auto& [name, drawing] : ways)
        benchmark::RegisterBenchmark(name, PhoneFrame, drawing)
            ->Iterations(kFrames)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
