#pragma once
// An engine made for one test (or one fixture) and destroyed with it, as a host makes and
// destroys its own: the test's services start fresh and are gone when it ends.
#include <memory>
#include <string>
#include <utility>

#include "stage/director/Engine.h"

namespace testsupport {

// The configuration a test starts from: the checkout's assets, the design size of 800 x 480, and
// the writable directory given (empty: the engine's default).
inline stage::EngineConfig testEngineConfig(const std::string& writableDir = {}) {
    stage::EngineConfig config;
#ifdef TAVREL_ASSETS_DIR
    config.assetsPath = TAVREL_ASSETS_DIR;
#endif
    config.viewSize = stage::Size(800.f, 480.f);
    config.writablePath = writableDir;
    return config;
}

class TestEngine {
public:
    explicit TestEngine(stage::EngineConfig config = testEngineConfig())
        : engine_(stage::Engine::create(std::move(config))) {}
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    stage::Engine& operator*() const { return *engine_; }
    stage::Engine* operator->() const { return engine_.get(); }
    // Stops the engine now (before the test ends).
    void stop() { engine_.reset(); }
    // Stops the engine and makes a new one, as the next run of a program would: what the first
    // kept on disk is read again, nothing else of it is left.
    void restart(stage::EngineConfig config) {
        engine_.reset();
        engine_ = stage::Engine::create(std::move(config));
    }
    void restart() { restart(engine_ ? engine_->config() : testEngineConfig()); }

private:
    std::unique_ptr<stage::Engine> engine_;
};

}  // namespace testsupport
