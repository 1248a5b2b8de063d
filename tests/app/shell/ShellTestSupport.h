#pragma once
// Shared set-up for the app shell tests: a fresh writable directory (a fresh install), the real
// assets and text table, a headless GL view of a chosen size, the director driven frame by frame
// the way the host does it, and a record of the sound reports.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "stage/base/MainQueue.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/node/Scene.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/platform/system/Observer.h"
#include "stage/render/TextureCache.h"
#include "app/util/GameUtil.h"

namespace shelltest {

// One sound effect the app asked for, as the audio engine reported it.
struct SoundReport {
    std::string file;
    bool loop = true;
    double pitch = 0, pan = 0, gain = 0;
};

inline std::string makeTempDir(const char* stem) {
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return {};
    return std::string(buf.data()) + "/";
}

class ShellTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        // No audio device: sound calls are only reported, and no audio thread is started.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) savedDriver_ = d, hadDriver_ = true;
        setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
        dataDir_ = makeTempDir("tavrel-shell");
        ASSERT_FALSE(dataDir_.empty());
        // The test's engine on the fresh data directory (its audio chooses its backend anew).
        engine_.restart(testsupport::testEngineConfig(dataDir_));
        stage::TextTable::instance().loadConfigFile("strings.plist");
        useWindow(stage::Size(800, 480));
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            if (event != "sound") return;
            SoundReport r;
            for (const auto& [name, value] : fields) {
                if (name == "file") r.file = value.asString();
                if (name == "loop") r.loop = value.asBool();
                if (name == "pitch") r.pitch = value.asDouble();
                if (name == "pan") r.pan = value.asDouble();
                if (name == "gain") r.gain = value.asDouble();
            }
            sounds_.push_back(r);
        });
    }

    void TearDown() override {
        // Completions still queued are delivered rather than dropped: a queued completion holds
        // its texture until it runs.
        stage::TextureCache::instance().waitForPendingLoads();
        stage::MainQueue::instance().runPending();
        // The scenes go while the observer still hears them, then every service.
        stage::Director::instance().reset();
        stage::ServiceObserver::set({});
        engine_.stop();
        if (hadDriver_) {
            setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        GameUtil::isSoundOpen = true;
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // A headless view of that size becomes the director's view (the window size).
    void useWindow(const stage::Size& size) {
        stage::Director::instance().setView(stage::View::createWithFrameSize("test", size));
    }

    // One frame as the host runs it: background loads have reported to the main queue first.
    void frame(float dt = 0.025f) {
        stage::TextureCache::instance().waitForPendingLoads();
        stage::Director::instance().drawFrame(dt);
    }
    void frames(int n, float dt = 0.025f) {
        for (int i = 0; i < n; ++i) frame(dt);
    }

    // Runs scene as the first scene and enters it.
    void show(stage::Scene* scene) {
        stage::Director::instance().runWithScene(scene);
        frame();
    }

    // The app layer of the running scene, as T (null when it is something else).
    template <class T>
    T* runningLayer() const {
        stage::Scene* scene = stage::Director::instance().getRunningScene();
        if (scene == nullptr || scene->getChildrenCount() == 0) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front());
    }

    std::string dataDir_;
    std::vector<SoundReport> sounds_;
    std::string savedDriver_;
    bool hadDriver_ = false;
};

}  // namespace shelltest
