#pragma once
// Tasks handed to the main thread from other threads (texture loader, HTTP client). Any thread may
// post; the director runs what is pending at the start of each frame, on the main thread. This is
// the only lock the engine layer takes on the main thread's behalf.
#include <functional>
#include <mutex>
#include <vector>

namespace stage {

class MainQueue {
public:
    static MainQueue& instance();
    void post(std::function<void()> task);
    // Runs the tasks posted before this call, in posting order; tasks posted while running wait
    // for the next call. Returns how many ran.
    size_t runPending();
    size_t pendingCount() const;
    void clear();
    // How many times runPending has started; lets a caller spread work over successive runs.
    unsigned long long runCount() const;
    // How many times clear() has run; work held back for a later run is dropped with the queue.
    unsigned long long clearCount() const;

private:
    mutable std::mutex mutex_;
    unsigned long long runs_ = 0;
    unsigned long long clears_ = 0;
    std::vector<std::function<void()>> tasks_;
};

}  // namespace stage
