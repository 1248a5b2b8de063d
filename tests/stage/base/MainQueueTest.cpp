#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "stage/base/Lifetime.h"
#include "stage/base/MainQueue.h"

using namespace stage;

namespace {

TEST(MainQueueThreaded, TasksFromManyThreadsRunOnTheMainThreadInPostingOrder) {
    testsupport::TestEngine engine_;
    MainQueue& queue = MainQueue::instance();
    queue.clear();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<int>> seen(kThreads);  // touched only by tasks, on this thread
    const std::thread::id mainId = std::this_thread::get_id();
    int offMain = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                queue.post([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    seen[static_cast<size_t>(t)].push_back(i);
                });
            }
        });
    }
    size_t ran = 0;
    const size_t total = static_cast<size_t>(kThreads) * kPerThread;
    while (ran < total) {
        ran += queue.runPending();
        std::this_thread::yield();
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(queue.runPending(), 0u);
    EXPECT_EQ(offMain, 0);
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[static_cast<size_t>(i)], i);
    }
}

// A task for a receiver runs while the receiver lives, and is dropped once it is destroyed or
// renewed, also when it was posted from another thread.
TEST(MainQueueThreaded, ATaskForAGoneReceiverIsDropped) {
    testsupport::TestEngine engine_;
    MainQueue& queue = MainQueue::instance();
    queue.clear();
    std::string ran;
    auto page = std::make_unique<Lifetime>();
    Lifetime menu;
    queue.post(page->ref(), [&] { ran += "page "; });
    queue.post(menu.ref(), [&] { ran += "menu "; });
    std::thread([&, ref = page->ref()] { queue.post(ref, [&] { ran += "page-from-worker "; }); }).join();
    queue.post(LifetimeRef(), [&] { ran += "anyone "; });
    page.reset();
    menu.renew();
    queue.post(menu.ref(), [&] { ran += "menu-again "; });
    EXPECT_EQ(queue.runPending(), 5u);
    EXPECT_EQ(ran, "anyone menu-again ");
}

TEST(MainQueueThreaded, TaskPostedWhileRunningWaitsForTheNextRun) {
    testsupport::TestEngine engine_;
    MainQueue& queue = MainQueue::instance();
    queue.clear();
    int second = 0;
    queue.post([&] {
        std::thread poster([&] { queue.post([&] { ++second; }); });
        poster.join();
    });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(second, 1);
}

// A lane with a rate hands out what a run's time has earned (here two tasks a run of a second),
// in its own order, without holding up the default lane; what it holds back runs ahead of what it
// gets later, and a clear drops it.
TEST(MainQueueThreaded, ALaneRateSpreadsItsTasksOverRunsInOrder) {
    testsupport::TestEngine engine_;
    MainQueue& queue = MainQueue::instance();
    queue.clear();
    const MainQueue::Lane lane = queue.addLane();
    queue.setRate(lane, 2.0);
    queue.setRate(MainQueue::kDefaultLane, 1.0);  // ignored: the default lane is never held back
    std::string log;
    auto task = [&log](char c) { return [&log, c] { log.push_back(c); }; };
    // Posted from another thread, as the loader does.
    std::thread poster([&] {
        queue.post(lane, task('a'));
        queue.post(task('1'));
        queue.post(lane, task('b'));
        queue.post(lane, task('c'));
        queue.post(task('2'));
        queue.post(lane, task('d'));
        queue.post(task('3'));
    });
    poster.join();
    EXPECT_EQ(queue.runPending(1.0), 5u);
    EXPECT_EQ(log, "a1b23");
    queue.post(lane, task('e'));
    queue.post(task('4'));
    EXPECT_EQ(queue.runPending(1.0), 3u);
    EXPECT_EQ(log, "a1b23cd4");
    EXPECT_EQ(queue.runPending(1.0), 1u);
    EXPECT_EQ(log, "a1b23cd4e");

    for (char c : std::string("fgh")) queue.post(lane, task(c));
    queue.runPending(1.0);
    EXPECT_EQ(log, "a1b23cd4efg");
    queue.clear();  // drops the held-back h
    EXPECT_EQ(queue.pendingCount(), 0u);
    queue.setRate(lane, 0);  // no limit
    for (char c : std::string("ijk")) queue.post(lane, task(c));
    EXPECT_EQ(queue.runPending(1.0), 3u);
    EXPECT_EQ(log, "a1b23cd4efgijk");
}

// A lane's rate hands out the same tasks by the same time at any frame rate: by time t of frames,
// about rate x t of them (within one frame's worth), in order, never a burst after a quiet time.
TEST(MainQueueThreaded, ALaneRateSpreadsItsTasksOverTheSameTimeAtAnyFrameRate) {
    testsupport::TestEngine engine_;
    MainQueue& queue = MainQueue::instance();
    for (const double hz : {40.0, 60.0, 90.0, 120.0, 10.0}) {
        queue.clear();
        const MainQueue::Lane lane = queue.addLane();
        queue.setRate(lane, 40.0);
        queue.setRate(MainQueue::kDefaultLane, 1.0);  // ignored: the default lane is never held back
        std::vector<int> ran;
        // A quiet second first: it earns no burst.
        const float dt = float(1.0 / hz);
        for (int i = 0; i < int(hz); ++i) queue.runPending(double(dt));
        for (int i = 0; i < 52; ++i) queue.post(lane, [&ran, i] { ran.push_back(i); });
        queue.post([&ran] { ran.push_back(-1); });  // the default lane is not held up
        double t = 0;
        size_t frames = 0;
        while (ran.size() < 53 && frames < 1000) {
            queue.runPending(double(dt));
            t += double(dt);
            ++frames;
            if (frames == 1) {
                EXPECT_EQ(ran.size(), 1 + size_t(std::max(1.0, 40.0 / hz))) << hz;
            }
            const double expected = std::max(1.0, std::floor(t * 40.0 + 1e-6));
            EXPECT_NEAR(double(ran.size() - 1), std::min(52.0, expected), std::max(1.0, 40.0 / hz) + 1e-9)
                << hz << " Hz at " << t;
        }
        // The first in the first frame, the last 51 / 40 s later (within a frame), in order.
        EXPECT_NEAR(t, 51.0 / 40.0 + 1.0 / hz, 1.0 / hz + 1e-6) << hz;
        ASSERT_EQ(ran.size(), 53u);
        ASSERT_NE(std::find(ran.begin(), ran.end(), -1), ran.end());
        ran.erase(std::find(ran.begin(), ran.end(), -1));
        for (int i = 0; i < 52; ++i) EXPECT_EQ(ran[size_t(i)], i);
        // A run that counts no time is not held back by the rate.
        for (int i = 0; i < 3; ++i) queue.post(lane, [] {});
        EXPECT_EQ(queue.runPending(), 3u);
    }
    queue.clear();
}

}  // namespace
