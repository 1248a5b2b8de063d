#include "stage/base/EngineSlot.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace stage {

namespace {
std::atomic<EngineStarter> g_starter{nullptr};
std::recursive_mutex& startMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
}  // namespace

void setEngineStarter(EngineStarter starter) { g_starter.store(starter); }

void ensureEngineStarted() {
    // Recursive: the engine's own start-up reaches services it has already made.
    std::lock_guard<std::recursive_mutex> lock(startMutex());
    EngineStarter starter = g_starter.load();
    if (!starter) {
        std::fputs("stage: an engine service was asked for, but no engine is linked in\n", stderr);
        std::abort();
    }
    starter();
}

}  // namespace stage
