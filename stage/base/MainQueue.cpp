/*
 * Queues tasks from posting threads and runs them later on the main thread, in posting order apart
 * from those held back. One mutex guards both the task list and the per-lane budgets. A run first
 * moves the tasks it may take into a batch under the lock, then calls them with the lock released.
 */
#include "stage/base/MainQueue.h"

#include "stage/base/EngineSlot.h"

#include "stage/base/MainThread.h"

namespace stage {

MainQueue& MainQueue::instance() { return engineService<MainQueue>(); }

void MainQueue::post(Lane lane, Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An unknown lane falls back to the default one, so run() can index the budgets by lane
    // unchecked.
    tasks_.push_back(Entry{lane < budgets_.size() ? lane : kDefaultLane, std::move(task)});
}

MainQueue::Lane MainQueue::addLane() {
    std::lock_guard<std::mutex> lock(mutex_);
    budgets_.push_back(0);
    return static_cast<Lane>(budgets_.size() - 1);
}

void MainQueue::setBudget(Lane lane, unsigned perRun) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lane == kDefaultLane || lane >= budgets_.size()) return;
    budgets_[lane] = perRun;
}

unsigned MainQueue::getBudget(Lane lane) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lane < budgets_.size() ? budgets_[lane] : 0;
}

void MainQueue::post(const LifetimeRef& receiver, Task task) {
    post(kDefaultLane, [receiver, task = std::move(task)] {
        // Asked when the task's turn comes, since the receiver may die while it waits.
        if (receiver.alive()) task();
    });
}

size_t MainQueue::runPending() { return run(nullptr); }

size_t MainQueue::runPending(Lane lane) { return run(&lane); }

size_t MainQueue::run(const Lane* only) {
    STAGE_ASSERT_MAIN_THREAD();
    std::vector<Task> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return 0;
        // A budget of 0 means no limit. With budget 2 and five tasks queued, two run now and three
        // stay, in order, for later runs.
        std::vector<unsigned> left = budgets_;  // what each budgeted lane may still hand out
        std::vector<Entry> held;
        batch.reserve(tasks_.size());
        for (Entry& entry : tasks_) {
            if (only && entry.lane != *only) {
                held.push_back(std::move(entry));
            } else if (budgets_[entry.lane] == 0) {
                batch.push_back(std::move(entry.task));
            } else if (left[entry.lane] > 0) {
                --left[entry.lane];
                batch.push_back(std::move(entry.task));
            } else {
                held.push_back(std::move(entry));
            }
        }
        tasks_.swap(held);
    }
    // A task may post again without deadlock; the new one waits for the next run.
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
