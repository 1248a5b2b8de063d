// The phone host on a real GLES 2 context (Mesa through EGL, surfaceless): the app launched at the
// first surface, walked from a fresh install to a saved text, its surface pixels (drawn by the GPU)
// within the tolerance of the scripted runner's frames of the same script, the same after a new
// context; what each picture of some screens hands to GL; input from other threads while frames
// run; and the calls the phone host must refuse.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "stage/director/Engine.h"
#include "tests/host/GlCallCounter.h"
#include "tests/host/PictureFidelity.h"
#include "tests/host/PngPixels.h"
#include "app/display/Game610GameSence.h"
#include "app/display/Game610GameSence2.h"
#include "app/shell/AppEntry.h"
#include "host/common/NodeTree.h"
#include "host/phone/PhoneHost.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/node/Label.h"
#include "stage/node/Scene.h"
#include "app/texts/SqliteManager.h"
#include "stage/director/SceneRegistry.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/Renderer.h"
#include "stage/render/gles2/Gles2FramePresenter.h"
#include "stage/render/gles2/Gles2ListPresenter.h"
#include "stage/ui/WebView.h"
#include "tests/host/HostTestScenes.h"
#include "tests/host/JsonLite.h"
#include "tests/support/EglTestContext.h"

namespace {

constexpr double kInterval = 0.025;

stage::Scene* webPageScene();

// The app's entry, and a scene of the tests' own beside the app's.
host::AppFactory appEntry() {
    return [] {
        tavrelEntry(nullptr);
        stage::SceneRegistry::add("PhoneWebPageSence", webPageScene);
        return stage::Engine::instance().application();
    };
}

host::HostOptions phoneOptions() {
    host::HostOptions o;
    // The verification switch is not reachable: consent is granted at once.
    o.settings.push_back({"static_host", "127.0.0.1:9"});
    return o;
}

// A phone: the host on a GL context of the surface's size, run in virtual time (each drawFrame
// comes one frame interval after the one before), background work waited for before each frame.
struct Phone {
    Phone(int w, int h, host::HostOptions options = phoneOptions())
        : width(w), height(h), host(appEntry(), std::move(options)) {
        host.setClock([this] { return clock; });
        host.setSettleBackgroundWork(true);
        host.setKeyboardHook([this](bool show) { keyboard += show ? "show;" : "hide;"; });
    }
    bool start() {
        if (!gl.make(width, height)) return false;
        host.surfaceCreated();
        host.surfaceChanged(width, height);
        return host.launched();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            host.drawFrame();
            clock += kInterval;
        }
    }
    void tap(float x, float y) {
        host.touchDown(0, x, y);
        frames(1);
        host.touchUp(0, x, y);
    }
    std::vector<uint8_t> shown() { return host.presenter() ? host.presenter()->readShown() : std::vector<uint8_t>(); }
    std::string tree() { return host::nodeTreeJson(stage::Director::instance().getVisibleScene(), float(height)); }

    int width, height;
    egltest::Context gl;
    double clock = 100.0;
    std::string keyboard;
    host::PhoneHost host;
};

using hosttest::readPng;

// Pixels that differ between two pictures of the same size (all of them when the sizes differ).
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return std::max(a.size(), b.size()) / 4 + 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) ++n;
    return n;
}

// One step of a walk, run by the phone and written as a line of the scripted runner's script.
struct Step {
    enum Op { FRAMES, TAP, TYPE, ERASE, BACK, PAUSE, SHOT, LOSE } op;
    int n = 0;
    float x = 0, y = 0;
    std::string text;
};

class Walk {
public:
    Walk(int w, int h) : w_(w), h_(h) {}
    // Runs the steps on the phone (which is started) and the same script headless; returns the
    // phone's pictures and the runner's, checkpoint by checkpoint.
    void run(Phone& phone, const std::vector<Step>& steps) {
        std::string script;
        for (const Step& s : steps) {
            switch (s.op) {
                case Step::FRAMES:
                    script += "frames " + std::to_string(s.n) + "\n";
                    phone.frames(s.n);
                    break;
                case Step::TAP:
                    script += "tap " + std::to_string(int(s.x)) + " " + std::to_string(int(s.y)) + "\n";
                    phone.tap(s.x, s.y);
                    break;
                case Step::TYPE:
                    script += "type " + s.text + "\n";
                    phone.host.insertText(s.text);
                    break;
                case Step::ERASE:
                    script += "erase " + std::to_string(s.n) + "\n";
                    for (int i = 0; i < s.n; ++i) phone.host.deleteBackward();
                    break;
                case Step::BACK:
                    script += "key back\n";
                    phone.host.keyBack();
                    break;
                case Step::PAUSE:
                    // Frames asked for while paused run nothing; the scenes wait.
                    script += "background\nforeground\n";
                    phone.host.pause();
                    phone.frames(s.n);
                    phone.host.resume();
                    break;
                case Step::SHOT: {
                    const std::string file = dir_.file("shot" + std::to_string(phoneShots_.size()) + ".png");
                    script += "shot " + file + "\n";
                    shotFiles_.push_back(file);
                    phoneShots_.push_back(phone.shown());
                    break;
                }
                case Step::LOSE: {
                    // The surface and its context go; a new context comes with a new surface.
                    const std::vector<uint8_t> before = phone.shown();
                    phone.host.surfaceLost();
                    phone.frames(2);  // refused: no surface
                    phone.gl.drop();
                    ASSERT_TRUE(phone.gl.make(w_, h_)) << phone.gl.why();
                    phone.host.surfaceCreated();
                    phone.host.surfaceChanged(w_, h_);
                    EXPECT_EQ(differing(before, phone.shown()), 0u) << "the new surface shows another picture";
                    break;
                }
            }
        }
        std::ofstream(dir_.file("walk.txt")) << script;
        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + TAVREL_BIN + "' --headless --size " +
                                std::to_string(w_) + "x" + std::to_string(h_) + " --static-host 127.0.0.1:9 --data '" +
                                dir_.file("data") + "' --script '" + dir_.file("walk.txt") + "' 2>'" +
                                dir_.file("err.txt") + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << hosttest::readFile(dir_.file("err.txt"));
    }
    // Within the GPU player's tolerance; `exact`: pixel for pixel (frames drawn in memory).
    void expectSamePictures(bool exact = false) {
        ASSERT_EQ(shotFiles_.size(), phoneShots_.size());
        for (size_t i = 0; i < shotFiles_.size(); ++i) {
            int w = 0, h = 0;
            const std::vector<uint8_t> headless = readPng(shotFiles_[i], w, h);
            ASSERT_EQ(w, w_) << shotFiles_[i];
            ASSERT_EQ(h, h_) << shotFiles_[i];
            if (exact) {
                EXPECT_EQ(differing(headless, phoneShots_[i]), 0u) << "checkpoint " << i;
                continue;
            }
            const hosttest::Fidelity f = hosttest::compareFidelity(headless, phoneShots_[i], w_, h_);
            std::printf("checkpoint %zu at %d x %d: %s\n", i, w_, h_, f.describe().c_str());
            EXPECT_TRUE(f.ok()) << "checkpoint " << i << ": " << f.describe();
            if (!f.ok() && std::getenv("TAVREL_KEEP_PICTURES")) {
                const std::string out = std::string(std::getenv("TAVREL_KEEP_PICTURES")) + "/phone" +
                                        std::to_string(w_) + "_" + std::to_string(i) + ".png";
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(phoneShots_[i].data(), w_, h_, 32, w_ * 4,
                                                                    SDL_PIXELFORMAT_RGBA32);
                IMG_SavePNG(s, out.c_str());
                SDL_FreeSurface(s);
                std::filesystem::copy_file(shotFiles_[i], out + ".software.png",
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
    }

private:
    int w_, h_;
    hosttest::TempDir dir_;
    std::vector<std::string> shotFiles_;
    std::vector<std::vector<uint8_t>> phoneShots_;
};

Step step(Step::Op op, int n = 0, float x = 0, float y = 0, std::string text = {}) {
    return Step{op, n, x, y, std::move(text)};
}
Step frames(int n) { return step(Step::FRAMES, n); }
Step tap(float x, float y) { return step(Step::TAP, 0, x, y); }
Step shot() { return step(Step::SHOT); }

// The walk at the design size and on a wide phone, drawn by the GPU: every checkpoint within the
// tolerance of the scripted runner's frame (the taps at the same places of the screen's design).
// Drawn in memory with the changed areas uploaded, the same pixel for pixel.
struct WalkCase {
    int w, h;
    host::PhoneHost::Drawing drawing;
    const char* name;
};

class PhoneWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(PhoneWalk, AFreshInstallWalksToASavedTextShowingTheScriptedRunnersFrames) {
    const int w = GetParam().w, h = GetParam().h;
    const bool software = GetParam().drawing == host::PhoneHost::Drawing::SOFTWARE_FRAMES;
    const float sx = float(w) / 800.f, sy = float(h) / 480.f;
    auto tap = [&](float x, float y) { return ::tap(std::round(x * sx), std::round(y * sy)); };
    hosttest::TempDir data;
    Phone phone(w, h);
    ASSERT_TRUE(phone.host.setDataDir(data.file("files")));
    phone.host.setDrawing(GetParam().drawing);
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    EXPECT_EQ(dynamic_cast<stage::Gles2ListPresenter*>(phone.host.presenter()) == nullptr, software);
    Walk walk(w, h);
    walk.run(phone, {
                        frames(20),
                        shot(),  // the loading scene
                        frames(60),
                        tap(520, 360),
                        frames(20),  // age: 14 or older
                        tap(504, 427),
                        frames(40),  // consent
                        tap(696, 346),
                        frames(60),
                        shot(),  // start: the mode list
                        tap(400, 326),
                        frames(60),
                        shot(),  // scrolling text, its panel
                        tap(344, 384),
                        frames(2),
                        step(Step::ERASE, 4),
                        step(Step::TYPE, 0, 0, 0, "你好🎉 ok"),
                        frames(2),
                        shot(),  // the typed text in its box
                        tap(615, 384),
                        frames(20),  // saved
                        tap(560, 442),
                        frames(30),
                        shot(),  // the banner scrolls
                        step(Step::LOSE),
                        frames(10),
                        shot(),  // a new surface goes on
                        step(Step::PAUSE, 5),
                        frames(10),
                        shot(),  // paused and back
                        step(Step::BACK),
                        frames(20),
                        shot(),  // the panel again
                        tap(719, 384),
                        frames(60),
                        shot(),  // the saved list
                    });
    walk.expectSamePictures(software);
    EXPECT_NE(phone.tree().find("你好🎉 ok"), std::string::npos) << "the saved list shows the typed text";
    EXPECT_EQ(phone.keyboard.substr(0, 5), "show;") << phone.keyboard;
    EXPECT_NE(phone.keyboard.find("hide;"), std::string::npos) << phone.keyboard;
    phone.host.end();
    // The settings went into the directory the phone gave.
    EXPECT_TRUE(std::filesystem::exists(data.file("files/settings.sqlite")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PhoneWalk,
                         testing::Values(WalkCase{800, 480, host::PhoneHost::Drawing::GPU_LISTS, "800x480"},
                                         WalkCase{2400, 1080, host::PhoneHost::Drawing::GPU_LISTS, "2400x1080"},
                                         WalkCase{800, 480, host::PhoneHost::Drawing::SOFTWARE_FRAMES,
                                                  "800x480_software_frames"}),
                         [](const testing::TestParamInfo<WalkCase>& p) { return std::string(p.param.name); });

TEST(PhoneHost, AWidePhoneLaunchesAtItsSurfaceSize) {
    Phone phone(2400, 1080);
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    Walk walk(2400, 1080);
    walk.run(phone, {frames(12), shot()});
    walk.expectSamePictures();
    EXPECT_EQ(stage::Director::instance().getWinSize().width, 2400.f);
    EXPECT_EQ(stage::Director::instance().getWinSize().height, 1080.f);
}

// Whether a node showing this picture is drawn (it and every node above it visible).
bool showsPicture(const jsonlite::Json& node, const std::string& picture) {
    if (node["visible"].type == jsonlite::Json::Type::BOOL && !node["visible"].b) return false;
    if (node["picture"].str == picture) return true;
    for (const auto& child : node["children"].items)
        if (showsPicture(child, picture)) return true;
    return false;
}

bool panelShown(Phone& phone) {
    jsonlite::Json tree;
    EXPECT_TRUE(jsonlite::parse(phone.tree(), tree));
    return showsPicture(tree, "game610_button_submit.png");
}

host::HostOptions bannerOptions() {
    host::HostOptions o = phoneOptions();
    o.sceneName = "Game610GameSence";
    return o;
}

// How the first finger leaves the glass: lifted or cancelled (the system took the gesture).
struct FingerEnd {
    const char* name;
    void (host::PhoneHost::*end)(int, float, float);
};

class FirstFinger : public testing::TestWithParam<FingerEnd> {};

TEST_P(FirstFinger, ASecondFingerIsIgnoredUntilTheFirstHasGone) {
    Phone phone(800, 480, bannerOptions());
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    phone.frames(60);
    ASSERT_TRUE(panelShown(phone));
    // The first finger rests on the banner's title area; a second one taps OK.
    phone.host.touchDown(3, 700, 30);
    phone.frames(1);
    phone.host.touchDown(7, 560, 442);
    phone.frames(1);
    phone.host.touchUp(7, 560, 442);
    phone.frames(30);
    EXPECT_TRUE(panelShown(phone)) << "the second finger's tap reached the app";
    // Once the first has gone, a tap of a finger with another id is the one finger's.
    (phone.host.*GetParam().end)(3, 700, 30);
    phone.frames(1);
    phone.host.touchDown(7, 560, 442);
    phone.frames(1);
    phone.host.touchUp(7, 560, 442);
    phone.frames(30);
    EXPECT_FALSE(panelShown(phone));
}

INSTANTIATE_TEST_SUITE_P(Ends, FirstFinger,
                         testing::Values(FingerEnd{"Up", &host::PhoneHost::touchUp},
                                         FingerEnd{"Cancelled", &host::PhoneHost::touchCancel}),
                         [](const testing::TestParamInfo<FingerEnd>& param) { return std::string(param.param.name); });

// The text of the one edit box of the visible scene.
std::string boxText(Phone& phone) {
    jsonlite::Json tree;
    EXPECT_TRUE(jsonlite::parse(phone.tree(), tree));
    std::vector<const jsonlite::Json*> boxes;
    std::function<void(const jsonlite::Json&)> walk = [&](const jsonlite::Json& node) {
        if (node["kind"].str == "edit_box") boxes.push_back(&node);
        for (const auto& child : node["children"].items) walk(child);
    };
    walk(tree);
    EXPECT_EQ(boxes.size(), 1u);
    return boxes.empty() ? std::string() : (*boxes[0])["text"].str;
}

TEST(PhoneHost, TypedTextLeavesOutControlCharactersAsAPasteDoes) {
    Phone phone(800, 480, bannerOptions());
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    phone.frames(60);
    phone.tap(344, 384);  // the text box
    phone.frames(2);
    for (int i = 0; i < 40; ++i) phone.host.deleteBackward();
    phone.host.insertText(
        std::string("A\0B\x01"
                    "C\0\x7f",
                    8));
    phone.host.insertText(std::string("\0", 1));  // nothing left to type
    phone.host.insertText("D\tE");
    phone.frames(2);
    EXPECT_EQ(boxText(phone), "ABCD\tE");
}

// A surface of another shape than the app's view, after launch: the picture is stretched over it
// (read back from GL at the new size) and a touch is mapped onto the view along each axis. Frames
// drawn in memory are stretched pixel for pixel; the GPU's draw lists are drawn again at the
// surface's size, within the tolerance of the GPU's pictures.
TEST(PhoneHost, ASurfaceOfAnotherShapeAfterLaunchStretchesThePictureAndMapsTouches) {
    for (const auto drawing : {host::PhoneHost::Drawing::SOFTWARE_FRAMES, host::PhoneHost::Drawing::GPU_LISTS}) {
        const bool software = drawing == host::PhoneHost::Drawing::SOFTWARE_FRAMES;
        SCOPED_TRACE(software ? "software frames" : "GPU lists");
        Phone phone(800, 480, bannerOptions());
        phone.host.setDrawing(drawing);
        ASSERT_TRUE(phone.gl.make(1600, 480)) << phone.gl.why();
        phone.host.surfaceCreated();
        phone.host.surfaceChanged(800, 480);
        ASSERT_TRUE(phone.host.launched());
        phone.frames(60);
        ASSERT_TRUE(panelShown(phone));
        const std::vector<uint8_t> view = phone.shown();
        ASSERT_EQ(view.size(), size_t(800) * 480 * 4);

        phone.host.surfaceChanged(1600, 480);
        const std::vector<uint8_t> wide = phone.shown();
        ASSERT_EQ(wide.size(), size_t(1600) * 480 * 4);
        std::vector<uint8_t> stretched(wide.size());
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 1600; ++x)
                std::memcpy(&stretched[(size_t(y) * 1600 + x) * 4], &view[(size_t(y) * 800 + x / 2) * 4], 4);
        if (software) {
            EXPECT_EQ(wide, stretched) << "pixels of the wide surface that are not the view's pixel below them";
        } else {
            // The GPU draws the lists again at the surface's size, so edges are sampled anew: each
            // pair of the wide surface's columns, averaged, is the view's column below them within
            // the block bound of the GPU's pictures (a part missing or out of place fails it).
            std::vector<uint8_t> halved(view.size());
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 800; ++x)
                    for (int k = 0; k < 4; ++k)
                        halved[(size_t(y) * 800 + x) * 4 + k] =
                            uint8_t((wide[(size_t(y) * 1600 + 2 * x) * 4 + k] +
                                     wide[(size_t(y) * 1600 + 2 * x + 1) * 4 + k] + 1) /
                                    2);
            const hosttest::Fidelity f = hosttest::compareFidelity(halved, view, 800, 480);
            EXPECT_TRUE(f.sameSize && f.worstBlock <= hosttest::Fidelity::kMaxBlock) << f.describe();
            EXPECT_NE(wide, std::vector<uint8_t>(wide.size(), 0)) << "nothing drawn on the wide surface";
        }
        EXPECT_EQ(stage::Director::instance().getWinSize().width, 800.f);

        // OK at (560, 442) of the view is at (1120, 442) of the surface.
        phone.tap(1120, 442);
        phone.frames(30);
        EXPECT_FALSE(panelShown(phone)) << "the tap missed OK";
    }
}

TEST(PhoneHost, InputFromTwoThreadsWhileFramesRun) {
    Phone phone(320, 192, bannerOptions());
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    std::atomic<bool> stop{false};
    std::thread fingers([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            // Along the top edge, where no button would take the app to another screen.
            const float x = float((i * 37) % 320), y = float((i * 7) % 16);
            phone.host.touchDown(i % 2, x, y);
            phone.host.touchMove(i % 2, x + 3, y + 2);
            if (i % 5 == 0)
                phone.host.touchCancel(i % 2, x, y);
            else
                phone.host.touchUp(i % 2, x + 3, y + 2);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    std::thread keys([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            phone.host.insertText(i % 2 ? "字" : "🎉");
            phone.host.deleteBackward();
            if (i % 7 == 0) phone.host.returnKey();
            if (i % 13 == 0) phone.host.pause();
            if (i % 13 == 6) phone.host.resume();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    phone.frames(120);
    phone.host.keyBack();  // the panel goes, the banner stays
    stop = true;
    fingers.join();
    keys.join();
    // Resumed from another thread, the loop runs again.
    std::thread([&] { phone.host.resume(); }).join();
    const unsigned before = phone.host.framesRun();
    phone.frames(10);
    EXPECT_EQ(phone.host.framesRun(), before + 10);
    EXPECT_TRUE(phone.host.launched());
    EXPECT_FALSE(phone.host.ended());
}

// What the phone host logs while a call runs.
std::string logOf(const std::function<void()>& call) {
    testing::internal::CaptureStderr();
    call();
    return testing::internal::GetCapturedStderr();
}

TEST(PhoneHost, CallsThatCannotBeServedAreLoggedAndDropped) {
    hosttest::TempDir dir;
    Phone phone(320, 192, bannerOptions());
    ASSERT_TRUE(phone.gl.make(320, 192)) << phone.gl.why();
    std::ofstream(dir.file("plain-file")) << "x";
    EXPECT_FALSE(phone.host.setDataDir(dir.file("plain-file")));
    EXPECT_FALSE(phone.host.setDataDir(dir.file("plain-file/below")));

    struct Case {
        const char* what;
        std::function<void()> call;
        const char* logged;
    };
    const std::vector<Case> beforeSurface = {
        {"frame", [&] { phone.host.drawFrame(); }, "drawFrame before the first surface"},
        {"touch", [&] { phone.host.touchDown(0, 10, 10); }, "a touch before the first surface"},
        {"text", [&] { phone.host.insertText("字"); }, "typed text before the first surface"},
        {"size", [&] { phone.host.surfaceChanged(320, 192); }, "surfaceChanged without a surface"},
    };
    for (const Case& c : beforeSurface) EXPECT_NE(logOf(c.call).find(c.logged), std::string::npos) << c.what;
    EXPECT_FALSE(phone.host.launched());

    phone.host.surfaceCreated();
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 0}, {100000, 100000}, {-5, 192}, {320, 100000}}) {
        EXPECT_NE(logOf([&] { phone.host.surfaceChanged(w, h); }).find("refused"), std::string::npos) << w << "x" << h;
        EXPECT_FALSE(phone.host.launched()) << w << "x" << h;
    }
    phone.host.surfaceChanged(320, 192);
    ASSERT_TRUE(phone.host.launched());
    EXPECT_NE(logOf([&] { phone.host.setDataDir(dir.file("late")); }).find("after launch"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("late")));
    phone.frames(5);
    unsigned ran = phone.host.framesRun();
    // Frames asked for on another thread than the surface's run nothing: no GL context is
    // current there, and the engine has one thread.
    EXPECT_NE(logOf([&] {
                  std::thread([&] { phone.host.drawFrame(); }).join();
              }).find("drawFrame on a thread other than the surface's"),
              std::string::npos);
    EXPECT_EQ(phone.host.framesRun(), ran);
    phone.frames(1);
    EXPECT_EQ(phone.host.framesRun(), ran + 1) << "the surface's own thread runs frames";
    phone.clock += 10 * kInterval;
    std::thread([&] { phone.host.drawFrame(); }).join();
    EXPECT_EQ(phone.host.framesRun(), ran + 1);
    ran = phone.host.framesRun();

    phone.host.surfaceLost();
    const std::vector<Case> whileLost = {
        {"frame", [&] { phone.host.drawFrame(); }, "drawFrame while the surface is lost"},
        {"touch", [&] { phone.host.touchDown(0, 10, 10); }, "a touch while the surface is lost"},
        {"key", [&] { phone.host.keyBack(); }, "the back key while the surface is lost"},
    };
    for (const Case& c : whileLost) EXPECT_NE(logOf(c.call).find(c.logged), std::string::npos) << c.what;
    EXPECT_EQ(phone.host.framesRun(), ran);

    phone.host.end();
    phone.gl.drop();
    const std::vector<Case> afterEnd = {
        {"frame", [&] { phone.host.drawFrame(); }, "drawFrame after the app ended"},
        {"text", [&] { phone.host.insertText("字"); }, "typed text after the app ended"},
        {"surface", [&] { phone.host.surfaceCreated(); }, "surfaceCreated after the app ended"},
        {"pause", [&] { phone.host.pause(); }, "pause after the app ended"},
    };
    for (const Case& c : afterEnd) EXPECT_NE(logOf(c.call).find(c.logged), std::string::npos) << c.what;
    EXPECT_EQ(phone.host.framesRun(), ran);
}

TEST(PhoneHost, TheBackKeyOnTheMenuEndsTheApp) {
    Phone phone(800, 480);
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    phone.frames(80);
    phone.tap(520, 360);  // age: 14 or older
    phone.frames(20);
    phone.tap(504, 427);  // consent
    phone.frames(40);
    ASSERT_FALSE(phone.host.ended());
    phone.host.keyBack();
    phone.frames(2);
    EXPECT_TRUE(phone.host.ended());
    EXPECT_EQ(phone.host.presenter(), nullptr);
    EXPECT_NE(logOf([&] { phone.host.touchDown(0, 5, 5); }).find("after the app ended"), std::string::npos);
}

// ---- Pacing: one frame per refresh, each stepped by the time it stands for ---------------------

// The running screen's layer of class T, and its first label (the banner, the animated text).
template <class T>
T* runningLayer() {
    stage::Scene* scene = stage::Director::instance().getRunningScene();
    if (scene == nullptr) return nullptr;
    for (stage::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

stage::Label* firstLabel(stage::Node* layer) {
    if (layer == nullptr) return nullptr;
    for (stage::Node* child : layer->getChildren())
        if (auto* label = dynamic_cast<stage::Label*>(child)) return label;
    return nullptr;
}

struct Display {
    double hz;
    double jitter;  // each drawFrame up to this many seconds early or late
};

// What moved from one picture to the next: its mean, spread (std. dev. / mean) and the smallest.
struct Steps {
    double mean = 0, spread = 0, smallest = 0;
    size_t count = 0;
};

Steps stepsOf(const std::vector<double>& steps) {
    Steps out;
    out.count = steps.size();
    if (steps.empty()) return out;
    out.smallest = steps[0];
    for (double s : steps) {
        out.mean += s;
        out.smallest = std::min(out.smallest, s);
    }
    out.mean /= double(steps.size());
    double var = 0;
    for (double s : steps) var += (s - out.mean) * (s - out.mean);
    out.spread = std::sqrt(var / double(steps.size())) / out.mean;
    return out;
}

// A phone whose drawFrame comes once per refresh of a display of this rate (with the jitter of
// the GL thread's scheduling): the calls run `warmUp` seconds, then `seconds` more, reading
// `value` after each call of the second stretch.
std::vector<double> readPerPicture(Phone& phone, const Display& d, double warmUp, double seconds,
                                   const std::function<double()>& value, std::mt19937& random) {
    std::uniform_real_distribution<double> jitter(-d.jitter, d.jitter);
    const double start = phone.clock;
    std::vector<double> values;
    const int warm = int(std::lround(warmUp * d.hz)), calls = int(std::lround(seconds * d.hz));
    for (int i = 0; i < warm + calls; ++i) {
        phone.clock = start + i / d.hz + (d.jitter > 0 ? jitter(random) : 0.0);
        phone.host.drawFrame();
        if (i >= warm) values.push_back(value());
    }
    phone.clock = start + (warm + calls) / d.hz;
    return values;
}

// Steps of one picture each, as a viewer sees them: even (spread at most 0.05), never none, and
// at `rate` a second within `tolerance`.
void expectEvenSteps(const char* what, const char* unit, const Display& d, const std::vector<double>& steps,
                     double rate, double tolerance) {
    const Steps s = stepsOf(steps);
    std::printf("[ %s ] %.0f Hz, jitter %.1f ms: step %.4f %s (spread %.5f, smallest %.4f), %.2f %s/s over %zu\n", what,
                d.hz, d.jitter * 1000, s.mean, unit, s.spread, s.smallest, s.mean * d.hz, unit, s.count);
    EXPECT_LE(s.spread, 0.05) << what;
    EXPECT_GT(s.smallest, 0.0) << what << ": a picture with no motion";
    EXPECT_NEAR(s.mean * d.hz, rate, tolerance) << what;
}

class PhonePacing : public ::testing::TestWithParam<Display> {};

TEST_P(PhonePacing, TheBannerMovesByAnEvenStepInEveryPictureAtItsSpeed) {
    const Display d = GetParam();
    host::HostOptions options = bannerOptions();
    Phone phone(1280, 720, options);
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    std::mt19937 random(11);
    // Launched on the scrolling text (the loading screen hands over to it).
    readPerPicture(
        phone, d, 2.0, 0.0, [] { return 0.0; }, random);
    stage::Label* banner = firstLabel(runningLayer<Game610GameSence>());
    ASSERT_NE(banner, nullptr);
    const std::vector<double> x = readPerPicture(
        phone, d, 0.0, 3.0, [banner] { return double(banner->getPositionX()); }, random);
    std::vector<double> steps;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] <= x[i - 1] + 1.0) steps.push_back(x[i - 1] - x[i]);  // leftwards; not the new pass
    ASSERT_GT(steps.size(), x.size() * 9 / 10) << "the banner did not scroll through the run";
    // A fresh install: speed 2, 140 design units a second times W / 800.
    const double speed = 140.0 * 1280.0 / 800.0;
    expectEvenSteps("banner", "px", d, steps, speed, 0.01 * speed);
}

TEST_P(PhonePacing, TheSpinTurnsByAnEvenAngleInEveryPictureAtItsSpeed) {
    const Display d = GetParam();
    host::HostOptions options = phoneOptions();
    options.sceneName = "Game610GameSence2";
    Phone phone(1280, 720, options);
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    std::mt19937 random(13);
    readPerPicture(
        phone, d, 1.5, 0.0, [] { return 0.0; }, random);
    auto* screen = runningLayer<Game610GameSence2>();
    ASSERT_NE(screen, nullptr);
    screen->startAction(Game610GameSence2::kSpin);
    stage::Label* text = firstLabel(screen);
    ASSERT_NE(text, nullptr);
    const std::vector<double> angle = readPerPicture(
        phone, d, 0.5, 3.0, [text] { return double(text->getRotation()); }, random);
    std::vector<double> steps;
    for (size_t i = 1; i < angle.size(); ++i) steps.push_back(angle[i] - angle[i - 1]);
    // 180 degrees in 0.9 s.
    expectEvenSteps("spin", "deg", d, steps, 200.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Displays, PhonePacing,
                         ::testing::Values(Display{60, 0}, Display{90, 0}, Display{120, 0}, Display{60, 0.002}),
                         [](const ::testing::TestParamInfo<Display>& p) {
                             return std::to_string(int(p.param.hz)) + "Hz" + (p.param.jitter > 0 ? "Jitter" : "");
                         });

// After a stall (the GL thread held up for half a second) one drawFrame runs one frame, stepped by
// the longest step and no more, and the picture shown is that frame's.
TEST(PhoneHost, AfterAStallOneDrawFrameRunsOneFrameAndShowsIt) {
    Phone phone(800, 480, bannerOptions());
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    phone.frames(80);
    stage::Label* banner = firstLabel(runningLayer<Game610GameSence>());
    ASSERT_NE(banner, nullptr);
    const unsigned before = phone.host.framesRun();
    const double now = phone.host.now();
    const float x = banner->getPositionX();
    phone.clock += 0.5;
    phone.host.drawFrame();
    EXPECT_EQ(phone.host.framesRun(), before + 1);
    const double step = phone.host.now() - now;
    EXPECT_NEAR(step, stage::FrameClock::kMaxStepPeriods * kInterval, 1e-9);
    // Speed 2 at a width of 800: 140 pixels a second.
    EXPECT_NEAR(x - banner->getPositionX(), 140.0 * step, 0.01);
    // What the surface shows is the frame just run: the same picture drawn from the nodes now.
    const std::vector<uint8_t> shown = phone.shown();
    phone.host.renderer()->render(stage::Director::instance().getRunningScene());
    EXPECT_EQ(differing(shown, phone.host.renderer()->readPixels()), 0u);
}

// ---------------------------------------------------------------------------------------------
// What each picture hands to GL

const stage::Node* nodeShowing(const stage::Node* n, const std::string& picture) {
    if (!n || !n->isVisible()) return nullptr;
    stage::ValueFields fields;
    n->describe(fields);
    for (const auto& [k, v] : fields)
        if (k == "picture" && v.asString() == picture) return n;
    for (const stage::Node* c : n->getChildren())
        if (const stage::Node* hit = nodeShowing(c, picture)) return hit;
    return nullptr;
}

// A web view over most of the screen, showing the (long) offline privacy policy.
stage::Scene* webPageScene() {
    stage::Scene* scene = stage::Scene::create();
    const stage::Size win = stage::Director::instance().getWinSize();
    stage::ui::WebView* view = stage::ui::WebView::create();
    view->setContentSize(stage::Size(win.width * 0.9f, win.height * 0.9f));
    view->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
    view->setPosition(stage::Vec2(win.width / 2, win.height / 2));
    view->loadURL("file:///android_asset/www/yszc_native.html");
    scene->addChild(view);
    return scene;
}

std::string fiftyCharacters() {
    const std::string unit = "欢迎光临本店新品上市全场八折";
    std::string s;
    while (s.size() < 50 * 3) s += unit;
    return s.substr(0, 50 * 3);
}

struct TrafficCase {
    const char* name;
    const char* scene;
    std::function<void(Phone&)> prepare;    // after the launch, before the screen opens
    bool hidePanel;                         // tap the option panel's OK first
    std::function<void(Phone&, int)> step;  // input before measured frame i
    uint32_t maxDrawCalls;
    // Whether pictures or glyphs may come into view while it is measured (rows scrolled in).
    bool newPixels;
};

// A finger dragging up the middle of the screen, 12 pixels a frame, lifted after 24 frames.
void dragUp(Phone& phone, int i) {
    const float x = float(phone.width) / 2, y0 = float(phone.height) * 0.8f;
    if (i == 0) phone.host.touchDown(0, x, y0);
    if (i > 0 && i < 24) phone.host.touchMove(0, x, y0 - 12.f * float(i));
    if (i == 24) phone.host.touchUp(0, x, y0 - 12.f * 24);
}

void noInput(Phone&, int) {}

class PhoneGlTraffic : public testing::TestWithParam<TrafficCase> {};

// Each picture of these screens, counted by the GPU player and, independently, by the wrapper of
// the GL calls this binary carries (GlCallCounter): both agree, frame by frame. Once a screen's
// pictures and glyphs are on the GPU nothing of them goes again: a picture hands GL its vertices
// and uniforms only, at most 1 % of a frame's bytes, in few draw calls; a picture or glyph that
// comes into view for the first time (a row scrolled in) is uploaded once. And the picture is the
// software frame's within the tolerance.
TEST_P(PhoneGlTraffic, EachPictureHandsGlAFewBytes) {
    const TrafficCase& tc = GetParam();
    constexpr int kW = 2400, kH = 1080;
    host::HostOptions o = phoneOptions();
    o.sceneName = tc.scene;
    hosttest::TempDir data;
    Phone phone(kW, kH, o);
    ASSERT_TRUE(phone.host.setDataDir(data.file("files")));
    ASSERT_TRUE(phone.start()) << phone.gl.why();
    auto* presenter = dynamic_cast<stage::Gles2ListPresenter*>(phone.host.presenter());
    ASSERT_NE(presenter, nullptr) << "the phone does not draw with the GPU player";
    if (tc.prepare) tc.prepare(phone);
    phone.frames(90);
    if (tc.hidePanel) {
        const stage::Node* ok = nodeShowing(stage::Director::instance().getRunningScene(), "game610_button_submit.png");
        ASSERT_NE(ok, nullptr) << "no option panel";
        const stage::Rect box = host::windowBox(ok, float(kH));
        phone.tap(box.getMidX(), box.getMidY());
        phone.frames(20);
    }
    phone.frames(10);
    const uint64_t frameBytes = uint64_t(kW) * kH * 4;
    uint64_t most = 0, total = 0, mostPixels = 0;
    uint32_t mostCalls = 0;
    constexpr int kMeasured = 40;
    for (int i = 0; i < kMeasured; ++i) {
        tc.step(phone, i);
        const gltest::GlCounts before = gltest::glCounts();
        const stage::Gles2Player::Stats counted = presenter->player().totals();
        phone.frames(1);
        const gltest::GlCounts after = gltest::glCounts();
        const stage::Gles2Player::Stats now = presenter->player().totals();
        const uint64_t bytes = now.bytes - counted.bytes, pixels = now.pixelBytes - counted.pixelBytes;
        const uint32_t calls = now.drawCalls - counted.drawCalls;
        if (!tc.newPixels) {
            EXPECT_EQ(pixels, 0u) << tc.name << " frame " << i << ": pixels uploaded again";
        }
        EXPECT_LE((bytes - pixels) * 100, frameBytes) << tc.name << " frame " << i;
        mostPixels = std::max(mostPixels, pixels);
        EXPECT_EQ(after.bytes - before.bytes, bytes) << tc.name << " frame " << i;
        EXPECT_EQ(after.drawCalls - before.drawCalls, calls) << tc.name << " frame " << i;
        EXPECT_GT(after.drawCalls - before.drawCalls, 0u) << tc.name << " frame " << i << ": nothing drawn";
        most = std::max(most, bytes);
        mostCalls = std::max(mostCalls, calls);
        total += bytes;
    }
    std::printf(
        "%s at %d x %d: %.1f bytes a picture on average, at most %llu (%.4f %% of a frame; of which "
        "pixels of pictures or glyphs new on screen at most %llu), at most %u draw calls\n",
        tc.name, kW, kH, double(total) / kMeasured, static_cast<unsigned long long>(most),
        100.0 * double(most) / double(frameBytes), static_cast<unsigned long long>(mostPixels), mostCalls);
    EXPECT_LE(mostCalls, tc.maxDrawCalls) << tc.name;

    // The same moment drawn by the software player.
    std::unique_ptr<stage::Renderer> software = stage::Renderer::createHeadless(stage::Size(kW, kH));
    ASSERT_NE(software, nullptr);
    software->render(stage::Director::instance().getRunningScene());
    const hosttest::Fidelity f = hosttest::compareFidelity(phone.shown(), software->readPixels(), kW, kH);
    std::printf("%s: %s\n", tc.name, f.describe().c_str());
    EXPECT_TRUE(f.ok()) << tc.name << ": " << f.describe();
    phone.host.end();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PhoneGlTraffic,
    testing::Values(
        TrafficCase{
            "banner", "Game610GameSence",
            [](Phone&) { stage::SettingsStore::instance().setStringForKey("userInputContentStr", fiftyCharacters()); },
            true, noInput, 20, false},
        // The banner's looks: its LEDs and glow are pictures made once, the mirror a transform.
        TrafficCase{"dot_matrix_banner", "Game610GameSence",
                    [](Phone&) {
                        stage::SettingsStore::instance().setStringForKey("userInputContentStr", fiftyCharacters());
                        stage::SettingsStore::instance().setIntegerForKey("userSelectdDotMatrixIndex", 1);
                    },
                    true, noInput, 20, false},
        TrafficCase{"mirrored_glowing_banner", "Game610GameSence",
                    [](Phone&) {
                        stage::SettingsStore::instance().setStringForKey("userInputContentStr", fiftyCharacters());
                        stage::SettingsStore::instance().setIntegerForKey("userSelectdGlowIndex", 1);
                        stage::SettingsStore::instance().setIntegerForKey("userSelectdMirrorIndex", 1);
                    },
                    true, noInput, 20, false},
        TrafficCase{"spin", "Game610GameSence2",
                    [](Phone&) {
                        stage::SettingsStore::instance().setStringForKey("userInputContentStr2",
                                                                         fiftyCharacters().substr(0, 8 * 3));
                        stage::SettingsStore::instance().setIntegerForKey("userSelectdFontActionIndex2", 4);
                    },
                    true, noInput, 20, false},
        TrafficCase{"colour", "Game610GameSence3", nullptr, false, noInput, 20, false},
        TrafficCase{"saved_list", "Game610TopicListSence",
                    [](Phone&) {
                        SqliteManager db;
                        ASSERT_TRUE(db.openOrCreateSqliteDatebase());
                        db.createTable_topic_game610();
                        for (int i = 0; i < 30; ++i)
                            ASSERT_TRUE(db.insertTable_topic_game610("保存的文字 " + std::to_string(i) + " 🎉"));
                        db.closeDataBase();
                    },
                    false, dragUp, 40, true},
        TrafficCase{"web_page", "PhoneWebPageSence", nullptr, false, dragUp, 40, true}),
    [](const testing::TestParamInfo<TrafficCase>& p) { return std::string(p.param.name); });

}  // namespace
