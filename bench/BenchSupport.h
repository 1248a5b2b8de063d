#pragma once
// What the benchmarks share: the figures of a set of times, and a run of the app's screens set
// up as the app sets itself up (a data folder of the run's own, the assets, the text table, the
// director on a window) and taken down after it.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/Engine.h"
#include "stage/director/View.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/TextTable.h"

namespace benchsupport {

// The middle one of the times (the upper of the two middle ones of an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds since t0.
inline double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The processor time the whole process has used (all its threads), in seconds.
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The app's engine for one run: a new folder /tmp/bench-NAME-XXXXXX as its data folder, the
// source tree's assets, and the text table read. Taken down with everything the run left (the
// engine with its scenes, textures and store, then the folder) when it goes.
class AppRun {
public:
    explicit AppRun(const std::string& name) {
        std::string tmpl = "/tmp/bench-" + name + "-XXXXXX";
        if (!mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        stage::EngineConfig config;
        config.assetsPath = TAVREL_ASSETS_DIR;
        config.writablePath = dir_;
        engine_ = stage::Engine::create(std::move(config));
        stage::TextTable::instance().loadConfigFile("strings.plist");
    }
    ~AppRun() {
        if (dir_.empty()) return;
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    // False when the folder could not be made (nothing else was set up).
    bool ok() const { return !dir_.empty(); }
    // The data folder, without a trailing '/'.
    const std::string& dir() const { return dir_; }

    // The director afresh on a window of `size`, showing an empty scene after one frame.
    static stage::Director* startDirector(const stage::Size& size) {
        stage::Director* director = &stage::Director::instance();
        director->reset();
        director->setView(stage::View::createWithFrameSize("bench", size));
        director->runWithScene(stage::Scene::create());
        director->drawFrame(0.f);
        return director;
    }

private:
    std::string dir_;
    std::unique_ptr<stage::Engine> engine_;
};

}  // namespace benchsupport
