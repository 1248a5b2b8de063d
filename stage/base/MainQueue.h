#pragma once
// Tasks handed to the main thread from other threads (texture loader, HTTP client). Any thread may
// post; the director runs what is pending at the start of each frame, on the main thread. This is
// the only lock the engine layer takes on the main thread's behalf.
//
// Lanes: a kind of work that must not all land in one frame (a phone uploads each decoded picture
// to the GPU when its load completes) posts into a lane of its own with a rate: the most of its
// tasks it hands out a second of frame time (so the work is spread over the same time at any
// frame rate). The rest wait for the following runs, ahead of what the lane gets later, so a lane
// keeps its order; tasks of other lanes are not held up by it.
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
    // The lane of post(task): never held back.
    static constexpr Lane kDefaultLane = 0;

    static MainQueue& instance();
    void post(Task task) { post(kDefaultLane, std::move(task)); }
    void post(Lane lane, Task task);
    // A task for a receiver: dropped, unrun, when the receiver is gone by the time it would run.
    void post(const LifetimeRef& receiver, Task task);
    // A new lane, without a rate until one is set. Any thread.
    Lane addLane();
    // At most perSecond tasks of lane a second of frame time: each frame's run (runPending with
    // the frame's seconds) hands out what the time so far has earned, a task whenever a whole one
    // has built up; after a time when nothing waited, the next frame hands out one task (or its
    // own worth when that is more). 0 means no such limit; the default lane takes none.
    void setRate(Lane lane, double perSecond);

    // Runs the tasks posted before this call, in posting order; tasks posted while running wait
    // for the next call. Returns how many ran. This run counts no time: a lane's rate holds
    // nothing back in it.
    size_t runPending();
    // The run of a frame that stands for `seconds`: the lanes' rates apply as well.
    size_t runPending(double seconds);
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
    // Takes out what one run hands out (all lanes, or only `only`) and runs it; seconds < 0: a run
    // that counts no time.
    size_t run(const Lane* only, double seconds);
    mutable std::mutex mutex_;
    std::vector<double> rates_{0.0};   // tasks a second, by lane; 0: none (the default lane's stays 0)
    std::vector<double> credit_{0.0};  // tasks a lane's rate has earned and not handed out
    std::vector<Entry> tasks_;
};

}  // namespace stage
