#include "host/common/AppHost.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/display/BannerRecording.h"
#include "app/shell/SceneFrame.h"
#include "app/shell/ScreenLayer.h"
#include "host/common/NodeTree.h"
#include "stage/base/MainQueue.h"
#include "stage/base/RefPtr.h"
#include "stage/director/Application.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/director/View.h"
#include "stage/director/SceneRegistry.h"
#include "stage/node/Scene.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"
#include "stage/platform/system/Observer.h"
#include "stage/render/TextureCache.h"

namespace host {

namespace {

// Pictures whose loads completed are handed to the app at most this often.
constexpr double kPictureCompletionsPerSecond = 40.0;

std::string makeTempDir() {
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t == '/') base = t;
    std::string pattern = base + "/tavrel-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern + "/";
}

// The app's screen layer of a scene (null when it has none).
ScreenLayer* screenOf(stage::Scene* scene) {
    if (!scene) return nullptr;
    for (stage::Node* child : scene->getChildren())
        if (auto* screen = dynamic_cast<ScreenLayer*>(child)) return screen;
    return nullptr;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.string();
}

}  // namespace

AppHost::~AppHost() { shutdown(); }

bool AppHost::checkDataDir(const std::string& dir, std::string& error) {
    const std::string shown = "--data " + quoteForMessage(dir, 200);
    if (dir.empty()) {
        error = shown + " names no directory";
        return false;
    }
    std::error_code ec;
    const std::filesystem::path path(dir);
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
        error = shown + " is not a directory";
        return false;
    }
    // Another launch may make the directory (or one above it) at the same moment: what it made
    // is fine as long as the directory is there in the end, and a second try goes on from there.
    std::error_code made;
    for (int attempt = 0; attempt < 2 && !std::filesystem::is_directory(path, ec); ++attempt)
        std::filesystem::create_directories(path, made);
    if (!std::filesystem::is_directory(path, ec)) {
        error = shown + " cannot be made (" + made.message() + ")";
        return false;
    }
    // The settings store and the saved texts live here: a directory that takes no file would
    // lose every one of them.
    std::string probe = (path / ".tavrel-write-check-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    bool wrote = fd >= 0 && ::write(fd, "x", 1) == 1;
    const int writeErrno = errno;
    if (fd >= 0) {
        wrote = ::close(fd) == 0 && wrote;
        ::unlink(probe.c_str());
    }
    if (!wrote) {
        error = shown + " cannot be written (" + std::strerror(writeErrno) + ")";
        return false;
    }
    return true;
}

bool AppHost::setUp(const HostOptions& options, const std::string& defaultDataDir, std::string& error,
                    HostPlatform platform) {
    if (engine_) shutdown();
    options_ = options;

    if (options.dataDirGiven) {
        if (!checkDataDir(options.dataDir, error)) return false;
        writableDir_ = absolutePath(options.dataDir);
    } else if (!defaultDataDir.empty()) {
        writableDir_ = defaultDataDir;
    } else {
        tempDir_ = makeTempDir();
        if (tempDir_.empty()) {
            error = "cannot make a temporary data directory";
            return false;
        }
        writableDir_ = tempDir_;
    }
    if (!options.logFile.empty() && !log_.open(options.logFile)) {
        error = "cannot write the event log " + options.logFile;
        return false;
    }

    stage::EngineConfig config = std::move(platform.engine);
    if (config.assetsArchive.empty()) {
        config.assetsPath =
            options.assetsDir.empty() ? std::string(TAVREL_DEFAULT_ASSETS) : absolutePath(options.assetsDir);
    }
    config.writablePath = writableDir_;
    config.settings = options.settings;
    config.settingsFile =
        options.configFile.empty() ? std::string(stage::AppConfig::kFileName) : absolutePath(options.configFile);
    config.viewSize = platform.viewSize ? platform.viewSize(writableDir_) : options.effectiveSize();
    config.observer = [this](const std::string& event, const stage::ValueFields& fields) { log_.write(event, fields); };
    // As on a phone, where each decoded picture is uploaded when it completes: spread over the
    // frames, one a frame of the app's interval (40 a second), whatever the display's rate.
    config.pictureCompletionsPerSecond = kPictureCompletionsPerSecond;
    engine_ = stage::Engine::create(std::move(config));
    writableDir_ = stage::FileUtils::instance().getWritablePath();
    return true;
}

int AppHost::launch(const AppFactory& entry, std::string& error) {
    int status = start(entry, error);
    return status != 0 ? status : finishLaunching(error);
}

int AppHost::start(const AppFactory& entry, std::string& error) {
    stage::Director* director = &stage::Director::instance();
    director->reset();
    running_ = true;
    ended_ = false;
    sceneChanges_ = 0;

    app_ = entry ? entry() : nullptr;
    if (!app_) {
        error = "the entry made no application object";
        return 1;
    }
    if (!options_.sceneName.empty() && !stage::SceneRegistry::has(options_.sceneName)) {
        error = "unknown scene '" + options_.sceneName + "'";
        std::string known;
        for (const auto& n : stage::SceneRegistry::names()) known += (known.empty() ? "" : ", ") + n;
        if (!known.empty()) error += " (known: " + known + ")";
        return 2;
    }

    // The hooks go in after the entry, which may reset the director itself.
    director->setDrawHook([this](stage::Scene* running) {
        if (draw_) draw_(running);
    });
    director->setEndHook([this] {
        if (ended_) return;
        ended_ = true;
        log_.write("exit", {});
    });
    director->setSceneChangedHook([this](stage::Scene* scene) { onSceneChanged(scene); });

    engine_->setApplication(app_);
    app_->initGLContextAttrs();
    attrs_ = stage::View::getGLContextAttrs();
    return 0;
}

int AppHost::finishLaunching(std::string& error) {
    if (!app_) {
        error = "no application object to launch";
        return 1;
    }
    if (!app_->applicationDidFinishLaunching()) {
        error = "the app did not finish launching";
        return 1;
    }
    if (!options_.recordFile.empty()) {
        // The pass the stored settings show, before anything the run does changes them.
        const std::string& file = options_.recordFile;
        const bool ok = BannerRecording::record(
            file,
            [&file](int done, int total) {
                stage::logInfo("record", "recording %s: frame %d of %d", file.c_str(), done, total);
            },
            error);
        if (!ok) {
            error = "cannot record the banner: " + error;
            return 1;
        }
    }
    return 0;
}

void AppHost::onSceneChanged(stage::Scene* scene) {
    ++sceneChanges_;
    log_.write("scene", {{"class", stage::Value(sceneClassName(scene))}});
    // The first change away from the first scene is the loading scene handing over: that is
    // when --scene takes the place of whatever came next. Posted, because the director is in
    // the middle of a scene change.
    if (sceneChanges_ == 2 && !options_.sceneName.empty()) {
        std::string name = options_.sceneName;
        stage::MainQueue::instance().post([name] {
            if (stage::Scene* s = stage::SceneRegistry::create(name)) stage::Director::instance().replaceScene(s);
        });
    }
}

bool AppHost::rebuildAtSize(const stage::Size& size) {
    stage::Director* director = &stage::Director::instance();
    stage::Scene* running = director->getRunningScene();
    if (!running_ || !running || !director->getView() || !(size.width >= 1 && size.height >= 1)) return false;
    // A transition's scene has no class of the registry's; the loading screen hands over by itself.
    const std::string cls = sceneClassName(running);
    if (cls.empty() || cls == "LoadingSence" || !stage::SceneRegistry::has(cls)) return false;
    // What the user has on the screen and the screen has not stored goes to the fresh screen.
    ScreenLayer* old = screenOf(running);
    const ScreenLayer::Carried carried = old ? old->carryOver() : ScreenLayer::Carried();
    engine_->setViewSize(size);
    // The pictures of the new size: their larger variants when it enlarges them much, and back.
    stage::TextureCache::instance().setPictureScale(SceneFrame::pictureScale(size));
    stage::Scene* fresh = stage::SceneRegistry::create(cls);
    if (!fresh) return true;
    director->replaceScene(fresh);
    if (ScreenLayer* screen = screenOf(fresh); screen && !carried.empty()) {
        // Handed over once the fresh screen runs (the next frame switches to it before it runs
        // what is queued), so that what it shows over itself goes on its own scene; not at all
        // when another screen took its place first.
        stage::MainQueue::instance().post(
            [scene = stage::RefPtr<stage::Scene>(fresh), keep = stage::RefPtr<ScreenLayer>(screen), carried] {
                if (stage::Director::instance().getRunningScene() == scene.get()) keep->takeOver(carried);
            });
    }
    return true;
}

void AppHost::frame(float dt) {
    if (!running_ || !engine_) return;
    engine_->runFrame(dt);
}

void AppHost::input(const stage::InputEvent& event) {
    if (!running_ || !app_ || !engine_) return;
    engine_->handle(event);
}

void AppHost::enterBackground() { input(stage::InputEvent::background()); }

void AppHost::enterForeground() { input(stage::InputEvent::foreground()); }

bool AppHost::isInBackground() const { return engine_ && engine_->isInBackground(); }

bool AppHost::settleBackgroundWork(double maxSeconds) {
    // Only waits: what the workers hand back runs in the frame, in the order it was queued, so
    // that a frame sees the same completions however fast the workers were (pictures still come
    // one a frame while a request is out).
    stage::TextureCache::instance().waitForPendingLoads();
    return stage::HttpClient::instance().waitForAnswers(maxSeconds);
}

void AppHost::shutdown() {
    if (!running_ && !engine_ && tempDir_.empty() && !log_.isOpen()) return;
    running_ = false;
    if (engine_) {
        // The scenes leave while what they report still reaches the event log.
        engine_->director().reset();
        stage::ServiceObserver::set({});
        // Every service, in the reverse of the order the engine started them.
        engine_.reset();
    }
    app_ = nullptr;
    draw_ = nullptr;
    log_.close();
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
        tempDir_.clear();
    }
}

}  // namespace host
