#pragma once
// Tasks handed to the main thread from other threads (texture loader, HTTP client). Any thread may
// post; the director runs what is pending at the start of each frame, on the main thread. This is
// the only lock the engine layer takes on the main thread's behalf.
//
// Lanes: a kind of work that must not all land in one frame (a phone uploads each decoded picture
// to the GPU when its load completes) posts into a lane of its own with a budget, the most of its
// tasks one run hands out. The rest wait for the following runs, ahead of what the lane gets
// later, so a lane keeps its order; tasks of other lanes are not held up by it.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "stage/base/Lifetime.h"

namespace stage {

class MainQueue {
public:
    using Task = std::function<void()>;
    using Lane = unsigned;
    // The lane of post(task): never budgeted.
    static constexpr Lane kDefaultLane = 0;

    static MainQueue& instance();
    void post(Task task) { post(kDefaultLane, std::move(task)); }
    void post(Lane lane, Task task);
    // A task for a receiver: dropped, unrun, when the receiver is gone by the time it would run.
    void post(const LifetimeRef& receiver, Task task);
    // A new lane, without a budget until one is set. Any thread.
    Lane addLane();
    // At most perRun tasks of lane run in one runPending; 0 means no limit. The default lane
    // takes no budget (the call is ignored).
    void setBudget(Lane lane, unsigned perRun);
    unsigned getBudget(Lane lane) const;

    // Runs the tasks posted before this call, in posting order, except those a lane's budget
    // holds back; tasks posted while running wait for the next call. Returns how many ran.
    size_t runPending();
    // The same for the tasks of one lane only (the others wait for the next runPending).
    size_t runPending(Lane lane);
    size_t pendingCount() const;
    // Drops every pending task, held-back ones included (they are destroyed on the calling
    // thread, outside the queue's lock, so a task's captures may post again).
    void clear();

private:
    struct Entry {
        Lane lane;
        Task task;
    };
    // Takes out what one run hands out (all lanes, or only `only`) and runs it.
    size_t run(const Lane* only);
    mutable std::mutex mutex_;
    std::vector<unsigned> budgets_{0};  // by lane; the default lane's stays 0
    std::vector<Entry> tasks_;
};

}  // namespace stage
