// The desktop window shows what the scripted runner draws, pixel for pixel: the real app, the same
// input at the same frames, compared at a row of checkpoints (banner scene with the panel shown and
// hidden, a fade to the mode list, the mode list). The window is a real X11 window on an Xvfb
// server started here, read back from the server, or one of SDL's dummy video driver, read back
// from what it was shown (its surface, or its renderer's output). The GPU player in an OpenGL ES 2
// context on the window (what a desktop with a hardware OpenGL gets) shows the same within the
// tolerance of the phone's pictures (PictureFidelity.h), on Xvfb's software OpenGL.
#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stage/director/Engine.h"
#include "app/shell/AppEntry.h"
#include "tests/host/HostTestScenes.h"
#include "tests/host/HostTestUtil.h"
#include "tests/host/PictureFidelity.h"
#include "tests/host/PngPixels.h"
#include "tests/host/XvfbServer.h"
#include "tests/support/EglTestContext.h"
#include "host/common/HeadlessRunner.h"
#include "host/common/WindowRunner.h"
#include "stage/director/Application.h"
#include "stage/render/Renderer.h"
#include "stage/render/sdl/WindowPresenter.h"
// Last: it brings in Xlib, whose macros (None, Bool, Status) would clash with the headers above.
#include <SDL_syswm.h>

using hosttest::TempDir;
using jsonlite::Json;

// LeakSanitizer asks this at exit. X11's, D-Bus's and Mesa's libraries keep some of what they
// allocate until the process ends (and SDL unloads some of them first), which it would report as
// leaks of unknown origin: a process that talked to an X server is not leak-checked. The same
// window code on SDL's dummy driver is.
// The same holds for a process that made a GL context through Mesa (the phone host's tests).
extern "C" int __lsan_is_turned_off() { return hosttest::openedX11 || egltest::madeContext() ? 1 : 0; }

namespace {

host::AppFactory appEntry() {
    return [] {
        tavrelEntry(nullptr);
        return stage::Engine::instance().application();
    };
}

host::HostOptions options(const std::string& dataDir) {
    host::HostOptions o;
    o.size = stage::Size(640, 384);
    o.dataDir = dataDir;
    o.dataDirGiven = true;
    o.sceneName = "Game610GameSence";
    return o;
}

using hosttest::readPng;

// Pixels that differ (colour only when `colourOnly`), and the first of them.
size_t differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, bool colourOnly,
                   std::string& first) {
    if (a.size() != b.size()) {
        first = "sizes differ";
        return a.size() + b.size();
    }
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        bool same =
            a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2] && (colourOnly || a[i + 3] == b[i + 3]);
        if (same) continue;
        if (n++ == 0) {
            int p = int(i / 4);
            first = "(" + std::to_string(p % w) + ", " + std::to_string(p / w) + ")";
        }
    }
    return n;
}

// What the X server shows in the window, RGBA; empty when it cannot be read. libX11 is the one SDL
// has loaded.
std::vector<uint8_t> readXWindow(SDL_Window* window) {
    std::vector<uint8_t> out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return out;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (!x11) return out;
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    auto getImage = reinterpret_cast<GetImage>(dlsym(x11, "XGetImage"));
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    XImage* img =
        getImage ? getImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(w), unsigned(h), ~0UL, ZPixmap)
                 : nullptr;
    if (img && img->bits_per_pixel == 32) {
        out.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto* p =
                    reinterpret_cast<const uint8_t*>(img->data) + size_t(y) * img->bytes_per_line + size_t(x) * 4;
                uint8_t* o = out.data() + (size_t(y) * w + x) * 4;
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
                o[3] = 255;
            }
    }
    if (img) img->f.destroy_image(img);  // XDestroyImage
    dlclose(x11);
    return out;
}

struct Display_ {
    bool x11;
    stage::WindowPresenter::Kind presenter;
    const char* name;
};

class WindowPixels : public ::testing::TestWithParam<Display_> {};

TEST_P(WindowPixels, TheWindowShowsWhatTheScriptedRunnerDraws) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::unique_ptr<hosttest::Xvfb> xvfb;
    if (GetParam().x11) {
        hosttest::openedX11 = true;
        xvfb = std::make_unique<hosttest::Xvfb>();
        ASSERT_FALSE(xvfb->display().empty()) << "Xvfb did not start (scripts/deps.sh installs it)";
        xvfb->use();
        unsetenv("SDL_VIDEODRIVER");
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    TempDir dir;

    // Where the submit button is, from the scripted runner's node tree.
    {
        host::HeadlessRunner probe(options(dir.file("probe")));
        std::istringstream script("wait 3\ntree " + dir.file("t.json") + "\n");
        std::ostringstream err;
        ASSERT_EQ(probe.run(appEntry(), script, err), 0) << err.str();
    }
    Json tree;
    ASSERT_TRUE(jsonlite::parse(hosttest::readFile(dir.file("t.json")), tree));
    const Json* submit = hosttest::findNode(tree, "picture", "game610_button_submit.png");
    ASSERT_NE(submit, nullptr);
    const int sx = int(std::lround((*submit)["box"]["x"].num + (*submit)["box"]["w"].num / 2));
    const int sy = int(std::lround((*submit)["box"]["y"].num + (*submit)["box"]["h"].num / 2));

    // One plan for both runs: frames to run, then what happens (after that many frames).
    enum class Act { SHOT, TAP, BACK };
    // clang-format off
    const std::vector<std::pair<int, Act>> plan = {
        {70, Act::SHOT},   // the screen has opened (frame 55): the banner moves, the panel is shown
        {1, Act::SHOT},    // the very next frame
        {0, Act::TAP},     // submit: the panel goes
        {3, Act::SHOT},  {40, Act::SHOT},
        {0, Act::BACK},    // the panel comes back
        {2, Act::SHOT},
        {0, Act::BACK},    // to the mode list, through a 1 s fade
        {10, Act::SHOT}, {25, Act::SHOT}, {40, Act::SHOT},
    };
    // clang-format on
    std::string script;
    std::map<unsigned, std::vector<Act>> atFrame;  // window: after frame N
    std::map<unsigned, std::string> shots;         // frame -> the scripted runner's picture
    unsigned frame = 0;
    for (const auto& [frames, act] : plan) {
        if (frames) script += "frames " + std::to_string(frames) + "\n";
        frame += unsigned(frames);
        switch (act) {
            case Act::SHOT:
                shots[frame] = dir.file("shot" + std::to_string(frame) + ".png");
                script += "shot " + shots[frame] + "\n";
                break;
            case Act::TAP:
                script += "tap " + std::to_string(sx) + " " + std::to_string(sy) + "\n";
                atFrame[frame].push_back(Act::TAP);
                ++frame;  // a tap runs one frame between down and up
                break;
            case Act::BACK:
                script += "key back\n";
                atFrame[frame].push_back(Act::BACK);
                break;
        }
    }
    {
        host::HeadlessRunner headless(options(dir.file("headless")));
        std::istringstream in(script);
        std::ostringstream err;
        ASSERT_EQ(headless.run(appEntry(), in, err), 0) << err.str() << script;
    }

    host::WindowRunner window(options(dir.file("window")));
    window.setPresenter(GetParam().presenter);
    window.setSettleBackgroundWork(true);
    const unsigned last = frame;
    window.setFrameLimit(last);
    bool tapUp = false;
    int compared = 0;
    uint64_t partialFrames = 0;
    std::string presenter;
    window.setFrameHook([&](unsigned n) {
        stage::Renderer* r = window.renderer();
        presenter = r->presenter()->description();
        if (r->lastFrameStats().pixels < uint64_t(640 * 384) * 6 / 10) ++partialFrames;
        if (tapUp) {
            SDL_Event e{};
            e.type = SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = sx;
            e.button.y = sy;
            window.handleEvent(e);
            tapUp = false;
        }
        if (auto it = shots.find(n); it != shots.end()) {
            int w = 0, h = 0;
            std::vector<uint8_t> want = readPng(it->second, w, h);
            ASSERT_EQ(w, 640) << it->second;
            if (GetParam().presenter == stage::WindowPresenter::Kind::GPU) {
                const std::vector<uint8_t> shown = readXWindow(window.window());
                const hosttest::Fidelity f = hosttest::compareFidelity(want, shown, w, h);
                EXPECT_TRUE(f.ok()) << "frame " << n << " shown: " << f.describe();
                const hosttest::Fidelity kept = hosttest::compareFidelity(want, r->readPixels(), w, h);
                EXPECT_TRUE(kept.ok()) << "frame " << n << " read back: " << kept.describe();
            } else {
                std::string where;
                EXPECT_EQ(differences(want, r->readPixels(), w, false, where), 0u)
                    << "frame " << n << " kept, first at " << where;
                std::vector<uint8_t> shown = GetParam().x11 ? readXWindow(window.window()) : r->readShownPixels();
                EXPECT_EQ(differences(want, shown, w, true, where), 0u)
                    << "frame " << n << " shown, first at " << where;
            }
            ++compared;
        }
        for (Act act : atFrame[n]) {
            SDL_Event e{};
            if (act == Act::TAP) {
                e.type = SDL_MOUSEBUTTONDOWN;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = sx;
                e.button.y = sy;
                window.handleEvent(e);
                tapUp = true;
            } else {
                for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
                    e.type = type;
                    e.key.keysym.sym = SDLK_ESCAPE;
                    window.handleEvent(e);
                }
            }
        }
    });
    std::ostringstream err;
    ASSERT_EQ(window.run(appEntry(), err), 0) << err.str();
    EXPECT_EQ(compared, int(shots.size()));
    if (GetParam().presenter == stage::WindowPresenter::Kind::AUTO) {
        // Neither a dummy driver nor Xvfb has a GPU: the window surface.
        EXPECT_EQ(presenter.rfind("window surface (no GPU", 0), 0u) << presenter;
    }
    if (GetParam().presenter == stage::WindowPresenter::Kind::GPU) {
        // Every frame is drawn whole by the GPU, from its list.
        EXPECT_EQ(presenter.rfind("OpenGL ES 2 context, draw lists played on the GPU (as asked)", 0), 0u) << presenter;
        return;
    }
    // Most frames show a band around the banner, not the whole window.
    EXPECT_GT(partialFrames, uint64_t(last) / 2);
}

const Display_ kDisplays[] = {
    Display_{true, stage::WindowPresenter::Kind::AUTO, "XvfbChosen"},
#if !defined(__SANITIZE_THREAD__)
    // Mesa's software OpenGL draws with a pool of threads of its own that the thread checker slows
    // to minutes a frame; the plain and ASan builds run it.
    Display_{true, stage::WindowPresenter::Kind::TEXTURE, "XvfbOpenGLTexture"},
    Display_{true, stage::WindowPresenter::Kind::GPU, "XvfbGpuPlayer"},
#endif
    Display_{false, stage::WindowPresenter::Kind::AUTO, "DummyChosen"},
    Display_{false, stage::WindowPresenter::Kind::TEXTURE, "DummyRendererTexture"},
};

INSTANTIATE_TEST_SUITE_P(Displays, WindowPixels, ::testing::ValuesIn(kDisplays),
                         [](const ::testing::TestParamInfo<Display_>& test) { return std::string(test.param.name); });

TEST(WindowGpuCheck, SoftwareOpenGLOnXvfbIsNoGpu) {
    // Xvfb's OpenGL is always Mesa's software renderer: it must not count as a GPU.
    hosttest::openedX11 = true;
    hosttest::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/deps.sh installs it)";
    xvfb.use();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    stage::WindowPresenter::GpuCheck check = stage::WindowPresenter::askOpenGL();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_FALSE(check.gpu) << check.reason;
    EXPECT_TRUE(stage::WindowPresenter::isSoftwareRenderer(check.glRenderer)) << check.glRenderer;
    EXPECT_NE(check.reason.find("software OpenGL"), std::string::npos) << check.reason;
}

}  // namespace
