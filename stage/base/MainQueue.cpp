#include "stage/base/MainQueue.h"

#include <algorithm>
#include <cmath>

#include "stage/base/EngineSlot.h"

#include "stage/base/MainThread.h"

namespace stage {

MainQueue& MainQueue::instance() { return engineService<MainQueue>("MainQueue (the main queue)"); }

void MainQueue::post(Lane lane, Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(Entry{lane < rates_.size() ? lane : kDefaultLane, std::move(task)});
}

MainQueue::Lane MainQueue::addLane() {
    std::lock_guard<std::mutex> lock(mutex_);
    rates_.push_back(0.0);
    credit_.push_back(0.0);
    return static_cast<Lane>(rates_.size() - 1);
}

void MainQueue::setRate(Lane lane, double perSecond) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lane == kDefaultLane || lane >= rates_.size()) return;
    rates_[lane] = perSecond > 0 && std::isfinite(perSecond) ? perSecond : 0.0;
    credit_[lane] = 0.0;
}

void MainQueue::post(const LifetimeRef& receiver, Task task) {
    post(kDefaultLane, [receiver, task = std::move(task)] {
        // Asked when the task's turn comes, since the receiver may die while it waits.
        if (receiver.alive()) task();
    });
}

size_t MainQueue::runPending() { return run(nullptr, -1.0); }

size_t MainQueue::runPending(double seconds) {
    return run(nullptr, seconds >= 0 && std::isfinite(seconds) ? seconds : 0.0);
}

size_t MainQueue::runPending(Lane lane) { return run(&lane, -1.0); }

size_t MainQueue::run(const Lane* only, double seconds) {
    STAGE_ASSERT_MAIN_THREAD();
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // What each lane may still hand out in this run (kNoLimit: anything).
        constexpr size_t kNoLimit = ~size_t(0);
        std::vector<size_t> left(rates_.size(), kNoLimit);
        for (size_t lane = 0; lane < rates_.size(); ++lane) {
            if (seconds < 0 || rates_[lane] <= 0) continue;
            // A frame earns its share of the rate; tasks that have built up whole go out (a hair
            // under one counts: the time comes in floats).
            credit_[lane] += seconds * rates_[lane];
            const double whole = std::floor(credit_[lane] + 1e-6);
            left[lane] = static_cast<size_t>(whole);
        }
        const std::vector<size_t> allowed = left;
        std::vector<Entry> held;
        batch.reserve(tasks_.size());
        for (Entry& entry : tasks_) {
            if (only && entry.lane != *only) {
                held.push_back(std::move(entry));
            } else if (left[entry.lane] > 0) {
                if (left[entry.lane] != kNoLimit) --left[entry.lane];
                batch.push_back(std::move(entry.task));
            } else {
                held.push_back(std::move(entry));
            }
        }
        tasks_.swap(held);
        if (seconds >= 0) {
            std::vector<bool> waiting(credit_.size(), false);
            for (const Entry& entry : tasks_) waiting[entry.lane] = true;
            for (size_t lane = 0; lane < credit_.size(); ++lane) {
                if (rates_[lane] <= 0) continue;
                credit_[lane] = std::max(0.0, credit_[lane] - double(allowed[lane] - left[lane]));
                // An idle lane keeps only what lets its next frame hand out one task (or that
                // frame's worth when it is more): tasks after a quiet time come as in a busy one.
                if (!waiting[lane])
                    credit_[lane] = std::min(credit_[lane], std::max(0.0, 1.0 - seconds * rates_[lane]));
            }
        }
    }
    for (auto& task : batch) task();
    return batch.size();
}

size_t MainQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void MainQueue::clear() {
    // Destroyed after the lock is released, as a task's captures may call back into the queue when
    // they go.
    std::vector<Entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(tasks_);
    }
}

}  // namespace stage
