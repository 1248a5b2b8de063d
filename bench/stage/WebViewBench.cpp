// Cost of the web view with the longest of the app's pages (the privacy policy), headless, as
// the popup shows it (608 x 340.8 design units, scaled by W / 800 and H / 480), at 800 x 480 and
// 2400 x 1080:
//   1. loading, laying out and drawing the page: a new view, the page read and parsed, laid
//      out at the view's on-screen width and its first frame drawn;
//   2. one frame of a view scrolled by 6 CSS pixels since the last one;
// each as the median against one memcpy of a frame of the same window size. The ratios are
// printed at the end.
//   3. hostile pages, and pages at the bounds of the page filter: the time to parse, lay out
//      and draw each at 800 x 480 and the process's peak resident memory after it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include "bench/BenchSupport.h"
#include "stage/base/MainQueue.h"
#include "stage/base/Ref.h"
#include "stage/director/Engine.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Renderer.h"
#include "stage/render/TextureCache.h"
#include "stage/ui/WebView.h"

using namespace stage;

namespace {

using benchsupport::median;
using benchsupport::since;

// It is also the base address of the hostile pages, so their relative "t.png" is looked up in the
// www folder of whatever assets path is set.
const char* const kPage = "file:///android_asset/www/yszc_native.html";

struct Sizes {
    float w, h;
};
// The index is the argument of the first three benchmarks, the key of their samples and the
// counter of the loop in main, so a size added here needs an Arg on each and a higher loop bound.
const Sizes kSizes[] = {{800.f, 480.f}, {2400.f, 1080.f}};

// Seconds per operation, by index into kSizes. The library may call a benchmark several times
// while it settles on an iteration count; the samples of all those calls gather here.
std::map<int, std::vector<double>> g_copy, g_load, g_scroll;

// The scale follows the window on each axis separately: at 2400 x 1080 it is 3 by 2.25, so the
// view covers 1824 x 766.8 pixels; at 800 x 480 it is 1.
ui::WebView* addView(Scene* scene, const Sizes& s) {
    ui::WebView* v = ui::WebView::create();
    v->setContentSize(Size(608.f, 340.8f));
    v->setAnchorPoint(Vec2(0.5f, 0.5f));
    v->setPosition(Vec2(s.w / 2, s.h / 2));
    v->setScale(s.w / 800.f, s.h / 480.f);
    scene->addChild(v);
    return v;
}

void BM_FrameCopy(benchmark::State& state) {
    const Sizes& s = kSizes[state.range(0)];
    // Four bytes a pixel: 1,536,000 bytes at 800 x 480 and 10,368,000 at 2400 x 1080. Both buffers
    // are written when made, so the first copy does not pay for fresh memory pages.
    std::vector<uint8_t> a(size_t(s.w) * size_t(s.h) * 4, 1), b(a.size());
    auto& times = g_copy[int(state.range(0))];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size());
        // Nothing reads the copy, so without these two barriers the compiler could drop the
        // memcpy.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        times.push_back(since(t0));
        // Changes one source byte between copies, after the sample is taken; the remainder keeps
        // the index inside the buffer.
        a[times.size() % a.size()]++;
    }
    state.counters["median_ms"] = median(times) * 1e3;
}

void BM_LoadLayoutDraw(benchmark::State& state) {
    const Sizes& s = kSizes[state.range(0)];
    auto renderer = Renderer::createHeadless(Size(s.w, s.h));
    Scene* scene = Scene::create();
    // Keeps the scene alive while the loop drains the release pool; the release at the end pairs
    // with it.
    scene->retain();
    {  // glyphs rasterised once, as they would be after the first page shown
        ui::WebView* warm = addView(scene, s);
        warm->loadURL(kPage);
        renderer->render(scene);
        warm->removeFromParent();
    }
    auto& times = g_load[int(state.range(0))];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ui::WebView* v = addView(scene, s);
        v->loadURL(kPage);
        renderer->render(scene);
        times.push_back(since(t0));
        // The sample already ends before this; the pause keeps the clean-up out of the library's
        // own time as well. Draining each time stops dropped views from piling up over the run.
        state.PauseTiming();
        v->removeFromParent();
        ReleasePool::instance().drain();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times) * 1e3;
    scene->release();
}

void BM_ScrolledFrame(benchmark::State& state) {
    const Sizes& s = kSizes[state.range(0)];
    auto renderer = Renderer::createHeadless(Size(s.w, s.h));
    Scene* scene = Scene::create();
    scene->retain();
    ui::WebView* v = addView(scene, s);
    v->loadURL(kPage);
    renderer->render(scene);
    for (float y = 0; y < v->getMaxScrollOffset(); y += 100.f) {  // every glyph of the page seen once
        v->setScrollOffset(y);
        renderer->render(scene);
    }
    auto& times = g_scroll[int(state.range(0))];
    float offset = 0.f, step = 6.f;
    for (auto _ : state) {
        offset += step;
        // Turns round at both ends so that every frame has moved. With a largest offset of 100 it
        // goes 6, 12 and so on to 96, then 102, where the step turns to -6, and back down to 0,
        // where it turns again.
        if (offset >= v->getMaxScrollOffset() || offset <= 0.f) step = -step;
        v->setScrollOffset(offset);
        // The clock starts after the offset is set, so only the render is measured.
        auto t0 = std::chrono::steady_clock::now();
        renderer->render(scene);
        times.push_back(since(t0));
    }
    state.counters["median_ms"] = median(times) * 1e3;
    scene->release();
}

// Pages made to cost as much as they can.
struct Hostile {
    const char* name;
    // Called before the timed loop, so building the text of a page is not part of its cost.
    std::function<std::string()> make;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const std::vector<Hostile>& hostilePages() {
    // Built on the first call and kept. The position in the list is the benchmark's argument and
    // the key of its results, so the DenseRange below has to cover these twelve entries, 0 to 11.
    static const std::vector<Hostile> pages = {
        {"negative rowspan",
         [] { return std::string("<table><tr><td rowspan=-1000000>a</td></tr><tr><td>b</td></tr></table>"); }},
        {"largest colspan", [] { return std::string("<table><tr><td colspan=2147483647>x</td></tr></table>"); }},
        {"200 rows, spans of 100000",
         [] { return "<table>" + repeat("<tr><td colspan=100000>x</td></tr>", 200) + "</table>"; }},
        {"a wide grid", [] { return "<table><tr>" + repeat("<td>x", 5000) + repeat("<tr><td>y", 5000) + "</table>"; }},
        {"5000 backtracking rules",
         [] {
             // 1700 groups of five divs and a paragraph make 10,200 elements; against 5000 rules
             // that is 51 million pairs. Each descendant step of the selector can be met by
             // several ancestors, which gives a matcher choices to go back over.
             return "<style>" + repeat("*:not(p) * * * *{color:red}", 5000) + "</style>" +
                    repeat("<div><div><div><div><div><p>x</p></div></div></div></div></div>", 1700);
         }},
        {"backtracking rule, 2000 deep elements",
         [] {
             // Each group closes its 15 divs, so the nesting does not add up: 125 groups of 16
             // elements make 2000, none under more than 15 of these divs.
             return "<style>*:not(p) * * * *{color:red}</style>" +
                    repeat(repeat("<div>", 15) + "<p>x</p>" + repeat("</div>", 15), 125);
         }},
        {"200 rules over 10000 elements",
         [] {
             std::string css;
             // Only .c1 matches the paragraphs; the other 199 rules have to be turned down for
             // each.
             for (int i = 0; i < 200; ++i) css += ".c" + std::to_string(i) + "{color:red}";
             return "<style>" + css + "</style>" + repeat("<p class=c1>x</p>", 5000);
         }},
        {"sibling rules over 10000 siblings",
         [] { return "<style>" + repeat("q ~ p{color:red}", 8) + "</style>" + repeat("<p>x</p>", 5000); }},
        {"a table row of 250 KB of words",
         [] {
             // Whole words of six bytes are added until the bound is reached, giving 250,002
             // bytes. The div is left open for the parser to close.
             std::string words;
             while (words.size() < 250000) words += "words ";
             return "<div style='display:table-row'>" + words;
         }},
        {"table rows 16 deep around 60 KB of words",
         [] {
             std::string words;
             while (words.size() < 60000) words += "words ";
             return "<style>body *{display:table-row}</style>" + repeat("<div>", 16) + words;
         }},
        {"the root a table cell", [] { return std::string("<style>html{display:table-cell}</style>x"); }},
        {"400 far background positions",
         [] {
             // The offset is a billion widths of the 2-pixel picture, so stepping to the box tile
             // by tile would take about that many steps.
             return repeat(
                 "<div style='height:20px; background:url(t.png) repeat; "
                 "background-position:2000000000px 0'>a</div>",
                 400);
         }},
    };
    return pages;
}

std::map<int, std::vector<double>> g_hostile;
// In MB. The peak is that of the whole process and never falls, so a page's figure also includes
// whatever earlier pages or benchmarks reached.
std::map<int, long> g_hostileRss;

void BM_HostilePage(benchmark::State& state) {
    const Sizes& s = kSizes[0];
    auto renderer = Renderer::createHeadless(Size(s.w, s.h));
    Scene* scene = Scene::create();
    scene->retain();
    const std::string html = hostilePages()[size_t(state.range(0))].make();
    // The pages' assets: a 2 x 2 picture beside them.
    char dir[] = "/tmp/webview-bench-XXXXXX";
    if (!mkdtemp(dir)) state.SkipWithError("no temporary directory");
    // The assets path is shared by the whole process, so the old one is kept and put back after
    // the loop.
    const std::string assets = dir, saved = FileUtils::instance().getAssetsPath();
    std::filesystem::create_directories(assets + "/www");
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(pic, nullptr, 0xff00ff00);
    IMG_SavePNG(pic, (assets + "/www/t.png").c_str());
    SDL_FreeSurface(pic);
    FileUtils::instance().setAssetsPath(assets);
    auto& times = g_hostile[int(state.range(0))];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ui::WebView* v = addView(scene, s);
        v->loadHTMLString(html, kPage);
        renderer->render(scene);
        // The first render shows the page before its picture is in. The wait lets the loads finish
        // and the queue then hands them over; in the other order the second render could still
        // lack the picture.
        TextureCache::instance().waitForPendingLoads();
        MainQueue::instance().runPending();
        renderer->render(scene);  // with its pictures
        times.push_back(since(t0));
        state.PauseTiming();
        v->removeFromParent();
        ReleasePool::instance().drain();
        state.ResumeTiming();
    }
    rusage u{};
    // On Linux ru_maxrss is in kilobytes, hence the division.
    getrusage(RUSAGE_SELF, &u);
    g_hostileRss[int(state.range(0))] = u.ru_maxrss / 1024;
    FileUtils::instance().setAssetsPath(saved);
    std::error_code ec;
    std::filesystem::remove_all(assets, ec);
    state.counters["median_ms"] = median(times) * 1e3;
    scene->release();
}

BENCHMARK(BM_FrameCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_LoadLayoutDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScrolledFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// A fixed three runs, as one page can be slow; the median is then the middle one.
BENCHMARK(BM_HostilePage)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The services the pages reach (files, fonts, textures).
    EngineConfig config;
    config.assetsPath = TAVREL_ASSETS_DIR;
    std::unique_ptr<Engine> engine = Engine::create(std::move(config));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    for (int i = 0; i < 2; ++i) {
        const double copy = median(g_copy[i]);
        // With no copy time there is nothing to divide by, so the load and scroll lines of this
        // size are left out too.
        if (copy <= 0) continue;
        std::printf("%.0f x %.0f: frame copy (memcpy RGBA) %.3f ms\n", kSizes[i].w, kSizes[i].h, copy * 1e3);
        if (!g_load[i].empty())
            std::printf("  load + layout + draw of the privacy policy: median %.3f ms = %.1f x frame copy\n",
                        median(g_load[i]) * 1e3, median(g_load[i]) / copy);
        if (!g_scroll[i].empty())
            std::printf("  one scrolled frame:                        median %.3f ms = %.2f x frame copy\n",
                        median(g_scroll[i]) * 1e3, median(g_scroll[i]) / copy);
    }
    if (!g_hostile.empty())
        std::printf("hostile pages at 800 x 480 (parse + layout + draw; peak resident memory after):\n");
    // Goes through the pages that ran, in list order, since the map is sorted by index.
    for (const auto& [i, times] : g_hostile)
        std::printf("  %-40s median %8.1f ms, peak %ld MB\n", hostilePages()[size_t(i)].name, median(times) * 1e3,
                    g_hostileRss[i]);
    // Textures and pooled objects are let go while the engine's services still stand; the engine
    // goes last.
    TextureCache::instance().removeAllTextures();
    ReleasePool::instance().drain();
    engine.reset();
    return 0;
}
