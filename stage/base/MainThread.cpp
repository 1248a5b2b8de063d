#include "stage/base/MainThread.h"

#include <atomic>
#include <thread>

namespace stage {

namespace {
std::atomic<std::thread::id> g_main{};
}  // namespace

void markMainThread() { g_main.store(std::this_thread::get_id()); }

bool isMainThread() {
    std::thread::id expected{};
    const std::thread::id self = std::this_thread::get_id();
    // The first caller claims the role; later callers compare.
    if (g_main.compare_exchange_strong(expected, self)) return true;
    return expected == self;
}

}  // namespace stage
