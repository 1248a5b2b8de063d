#include "stage/base/MainQueue.h"

#include "stage/base/MainThread.h"

namespace stage {

MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
}

size_t MainQueue::runPending() {
    STAGE_ASSERT_MAIN_THREAD();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++runs_;
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
    return batch.size();
}

size_t MainQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

unsigned long long MainQueue::runCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return runs_;
}

unsigned long long MainQueue::clearCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clears_;
}

void MainQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++clears_;
    tasks_.clear();
}

}  // namespace stage
