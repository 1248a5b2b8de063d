#include "host/phone/PhoneHost.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include "stage/base/MainThread.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/node/Scene.h"
#include "stage/base/Log.h"
#include "stage/platform/storage/assets/zip/ZipAssetSource.h"
#include "stage/render/Font.h"
#include "stage/render/fonts/fontsxml/FontsXmlLookup.h"
#include "stage/render/Renderer.h"
#include "stage/render/gles2/Gles2FramePresenter.h"
#include "stage/render/gles2/Gles2ListPresenter.h"

namespace host {

namespace {

constexpr const char* kTag = "phone";
// Longest a frame waits for background work when settling (tests).
constexpr double kSettleSeconds = 45.0;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PhoneHost::PhoneHost(AppFactory entry, HostOptions options)
    : entry_(std::move(entry)), options_(std::move(options)), clock_(steadySeconds) {}

// end() releases GL objects only while the presenter is attached, so the detach has to come first.
PhoneHost::~PhoneHost() {
    // No context may be current here: the GL objects are forgotten with it.
    if (presenter_) presenter_->detach();
    end();
}

void PhoneHost::logOnce(const std::string& reason) {
    if (dropped_ == reason) return;
    dropped_ = reason;
    stage::logWarning(kTag, "%s: ignored", reason.c_str());
}

bool PhoneHost::setDataDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (launched_ || ended_) {
        stage::logWarning(kTag, "setDataDir after launch: the app keeps its directory %s", dataDir_.c_str());
        return false;
    }
    std::string error;
    if (!AppHost::checkDataDir(dir, error)) {
        stage::logWarning(kTag, "setDataDir: %s", error.c_str());
        return false;
    }
    dataDir_ = dir;
    return true;
}

void PhoneHost::setDrawing(Drawing drawing) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (launched_ || ended_) {
        stage::logWarning(kTag, "setDrawing after launch: the surface keeps its way of drawing");
        return;
    }
    drawing_ = drawing;
}

bool PhoneHost::setAssets(const std::string& zipPath, const std::string& folder) {
    const stage::ZipAssetSource zip(zipPath, folder);
    const bool ok = zip.isOpen() && zip.fileCount() > 0;
    std::lock_guard<std::mutex> lock(mutex_);
    platform_.engine.assetsArchive = zipPath;
    platform_.engine.assetsArchiveFolder = folder;
    return ok;
}

bool PhoneHost::setFontsDir(const std::string& dir) {
    // A folder of the file system, relative to the working directory: resolved here, once, so
    // that it never reads as a folder of the assets (set before or after them).
    std::error_code ec;
    const std::filesystem::path given = dir;
    const std::filesystem::path absolute = given.empty() ? given : std::filesystem::absolute(given, ec);
    const std::string resolved = ec ? given.string() : absolute.string();
    // Whether the labels' font resolves there, as the font library will resolve it.
    stage::FontsXmlLookup lookup(resolved);
    const bool found = stage::FontLibrary::faceFor(lookup, "Arial").found();
    std::lock_guard<std::mutex> lock(mutex_);
    platform_.engine.fontsDir = resolved;
    return found;
}

void PhoneHost::setJavaVM(void* vm) {
    std::lock_guard<std::mutex> lock(mutex_);
    platform_.engine.javaVM = vm;
}

void PhoneHost::setJavaEnv(void* env) {
    std::lock_guard<std::mutex> lock(mutex_);
    platform_.engine.javaEnv = env;
}

void PhoneHost::setKeyboardHook(std::function<void(bool)> hook) { keyboardHook_ = std::move(hook); }

// An empty function brings back the steady clock, so drawFrame can call clock_ without a check.
void PhoneHost::setClock(std::function<double()> clock) { clock_ = clock ? std::move(clock) : steadySeconds; }

bool PhoneHost::launched() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return launched_;
}

bool PhoneHost::ended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_;
}

void PhoneHost::surfaceCreated() {
    // Whatever thread touched the engine before (the UI thread setting the assets), from now on
    // the GL thread is the engine's.
    stage::markMainThread();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) {
            logOnce("surfaceCreated after the app ended");
            return;
        }
        surfaceThread_ = std::this_thread::get_id();
    }
    // A new context (Android calls this for every context it makes): the objects of any earlier
    // one are gone with it.
    if (presenter_) {
        if (!presenter_->attach())
            stage::logError(kTag, "the GL context refused the frame's objects: %s", presenter_->error().c_str());
        else
            presenter_->redraw();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    hasSurface_ = true;
    dropped_.clear();
}

void PhoneHost::surfaceLost() {
    std::lock_guard<std::mutex> lock(mutex_);
    hasSurface_ = false;
}

void PhoneHost::surfaceChanged(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ended_) {
            logOnce("surfaceChanged after the app ended");
            return;
        }
        if (!hasSurface_) {
            logOnce("surfaceChanged without a surface");
            return;
        }
    }
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int maxSide = maxTexture > 0 ? std::min<int>(kMaxSurfaceSide, maxTexture) : kMaxSurfaceSide;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) {
        stage::logWarning(kTag, "surface %d x %d refused: each side must be 1 to %d pixels", width, height, maxSide);
        return;
    }
    if (!launched()) {
        launch(width, height);
        return;
    }
    presenter_->setViewport(width, height);
    stage::Engine::instance().setSurfaceSize(stage::Size(float(width), float(height)));
    presenter_->redraw();
}

void PhoneHost::launch(int width, int height) {
    options_.headless = false;
    options_.size = stage::Size(float(width), float(height));
    std::string dataDir;
    HostPlatform platform;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dataDir = dataDir_;
        platform = platform_;
    }
    // Addresses go to the Java side, which hands them to the activity.
    platform.engine.urlLauncherJavaClass = kJavaClass;
    if (dataDir.empty())
        stage::logWarning(kTag,
                          "no writable directory given (setDataDir): settings and saved texts last for this run only");
    std::string error;
    auto fail = [&](const std::string& why) {
        stage::logError(kTag, "launch failed: %s", why.c_str());
        host_.shutdown();
        renderer_.reset();
        presenter_ = nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    };
    if (!host_.setUp(options_, dataDir, error, std::move(platform))) return fail(error);

    std::unique_ptr<stage::Gles2SurfacePresenter> presenter;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (drawing_ == Drawing::GPU_LISTS)
            presenter = std::make_unique<stage::Gles2ListPresenter>(width, height);
        else
            presenter = std::make_unique<stage::Gles2FramePresenter>(width, height);
    }
    presenter_ = presenter.get();
    stage::logInfo(kTag, "drawing with %s", presenter_->description().c_str());
    if (!presenter_->attach())
        stage::logError(kTag, "the GL context refused the frame's objects: %s", presenter_->error().c_str());
    renderer_ = stage::Renderer::createForPresenter(std::move(presenter));
    if (!renderer_) {
        presenter_ = nullptr;
        return fail("no renderer for the surface");
    }
    host_.setDrawTarget([this](stage::Scene* scene) {
        if (drawThisFrame_) renderer_->render(scene);
    });
    host_.setClock([this] { return now_; });
    if (host_.launch(entry_, error) != 0) return fail(error);

    stage::Engine& engine = stage::Engine::instance();
    engine.setSurfaceSize(options_.size);
    std::lock_guard<std::mutex> lock(mutex_);
    engine_ = &engine;
    launched_ = true;
    // The first drawFrame runs the first frame, one frame interval of the app until the calls show
    // the display's period.
    frameClock_ = stage::FrameClock(engine.frameInterval());
    dropped_.clear();
    if (paused_) engine_->post(stage::InputEvent::background());
}

void PhoneHost::drawFrame() {
    bool paused = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Frames run where the surface's GL context is current, and on one thread only.
        if (surfaceThread_ != std::thread::id() && std::this_thread::get_id() != surfaceThread_)
            return logOnce("drawFrame on a thread other than the surface's");
        if (ended_) return logOnce("drawFrame after the app ended");
        if (!launched_) return logOnce("drawFrame before the first surface");
        if (!hasSurface_) return logOnce("drawFrame while the surface is lost");
        paused = paused_;
        // The first frame after a resume runs at once, as the first after launch does: the time
        // spent paused is not run.
        if (restartClock_) frameClock_.restart();
        restartClock_ = false;
    }
    const uint64_t presentsBefore = presenter_->presents();
    if (paused) {
        // The loop is stopped: only what was posted is handled (the background itself).
        drawThisFrame_ = false;
        host_.frame(static_cast<float>(frameClock_.period()));
        drawThisFrame_ = true;
    } else {
        // One frame a refresh, stepped by the time it stands for on the display.
        const double dt = frameClock_.tick(clock_());
        if (settle_) AppHost::settleBackgroundWork(kSettleSeconds);
        now_ += dt;
        ++frames_;
        host_.frame(static_cast<float>(dt));
    }
    if (host_.hasEnded()) {
        stage::logInfo(kTag, "the app ended itself");
        end();
        return;
    }
    // Every call leaves a whole picture on the surface.
    if (presenter_->presents() == presentsBefore) presenter_->redraw();
    updateKeyboard();
}

void PhoneHost::updateKeyboard() {
    const bool typing = stage::Engine::isRunning() && stage::Engine::instance().isTyping();
    if (typing == keyboardShown_) return;
    keyboardShown_ = typing;
    if (keyboardHook_) keyboardHook_(typing);
}

void PhoneHost::end() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A call before the launch leaves ended_ false, so a later surface can still start the
        // app; a second call changes nothing.
        if (!launched_ || ended_) {
            ended_ = ended_ || launched_;
            return;
        }
        // No input thread reaches the engine from here on.
        engine_ = nullptr;
        ended_ = true;
    }
    // Called with the lock released, so a hook that calls back into this host does not deadlock.
    if (keyboardShown_ && keyboardHook_) keyboardHook_(false);
    keyboardShown_ = false;
    host_.shutdown();
    // GL objects are released while the presenter still exists; the renderer that owns it goes
    // last.
    if (presenter_ && presenter_->attached()) presenter_->release();
    presenter_ = nullptr;
    renderer_.reset();
}

bool PhoneHost::acceptInput(const char* what) {
    // Tested first because launched_ stays true after the end while engine_ is null; the next test
    // would log the wrong reason.
    if (ended_) {
        logOnce(std::string(what) + " after the app ended");
        return false;
    }
    if (!launched_ || !engine_) {
        logOnce(std::string(what) + " before the first surface");
        return false;
    }
    if (!hasSurface_) {
        logOnce(std::string(what) + " while the surface is lost");
        return false;
    }
    return true;
}

// The check and the post share one lock, so end() cannot clear engine_ between them.
void PhoneHost::post(const stage::InputEvent& event, const char* what) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!acceptInput(what)) return;
    dropped_.clear();
    engine_->post(event);
}

// kind is an int because the header only forward-declares InputEvent and cannot name its Kind.
// Only the finger in primary_ gets through: with finger 0 down, finger 1 is ignored, and after 0
// lifts, finger 1 still has to go down again before its moves count.
void PhoneHost::touch(int kind, int id, float x, float y) {
    using Kind = stage::InputEvent::Kind;
    const auto phase = static_cast<Kind>(kind);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!acceptInput("a touch")) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return logOnce("a touch at no point");
    // One finger at a time, as the desktop hosts have one pointer: a second finger is ignored.
    if (phase == Kind::TOUCH_BEGAN) {
        if (primary_ >= 0 && primary_ != id) return;
        primary_ = id;
    } else {
        if (id != primary_) return;
        if (phase != Kind::TOUCH_MOVED) primary_ = -1;
    }
    dropped_.clear();
    engine_->post(stage::InputEvent::touch(phase, id, stage::Vec2(x, y)));
}

void PhoneHost::touchDown(int id, float x, float y) {
    touch(static_cast<int>(stage::InputEvent::Kind::TOUCH_BEGAN), id, x, y);
}
void PhoneHost::touchMove(int id, float x, float y) {
    touch(static_cast<int>(stage::InputEvent::Kind::TOUCH_MOVED), id, x, y);
}
void PhoneHost::touchUp(int id, float x, float y) {
    touch(static_cast<int>(stage::InputEvent::Kind::TOUCH_ENDED), id, x, y);
}
void PhoneHost::touchCancel(int id, float x, float y) {
    touch(static_cast<int>(stage::InputEvent::Kind::TOUCH_CANCELLED), id, x, y);
}

// One Java call stands for a whole press, so both halves are posted here.
void PhoneHost::keyBack() {
    post(stage::InputEvent::keyDown(stage::KeyCode::BACK), "the back key");
    post(stage::InputEvent::keyUp(stage::KeyCode::BACK), "the back key");
}

void PhoneHost::insertText(const std::string& utf8) {
    // Control characters (NUL among them) are no text, as in a paste; line breaks and tabs stay.
    std::string text;
    text.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 ? byte != 0x7F : c == '\n' || c == '\r' || c == '\t') text += c;
    }
    if (text.empty()) return;
    post(stage::InputEvent::typed(text), "typed text");
}

void PhoneHost::deleteBackward() { post(stage::InputEvent::erase(), "delete backward"); }

void PhoneHost::returnKey() { post(stage::InputEvent::returnKey(), "the return key"); }

void PhoneHost::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return logOnce("pause after the app ended");
    if (paused_) return;
    // Kept even when there is no engine yet; launch() reads it.
    paused_ = true;
    // The engine cancels the touch in progress.
    primary_ = -1;
    if (engine_) engine_->post(stage::InputEvent::background());
}

void PhoneHost::resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ended_) return logOnce("resume after the app ended");
    if (!paused_) return;
    paused_ = false;
    // Only a flag is set, because last_ and pending_ belong to the GL thread; drawFrame resets
    // them.
    restartClock_ = true;
    if (engine_) engine_->post(stage::InputEvent::foreground());
}

}  // namespace host
