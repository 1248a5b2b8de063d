/*
 * Runs frames of known length and checks when node timers and per-frame updates fire, how often,
 * and with what elapsed time. A timer belongs to a node under a string key and gains time only
 * while that node is in the running scene, so the tests start a scene first. The callbacks count
 * into locals, which are compared after the frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/stage/CoreFixture.h"
#include "stage/node/Scheduler.h"

using namespace stage;
using coretest::CoreTest;

namespace {

class UpdateCounter : public Node {
public:
    static UpdateCounter* create() {
        auto* n = new UpdateCounter();
        n->init();
        n->autorelease();
        return n;
    }
    void update(float dt) override {
        ++calls;
        total += dt;
    }
    int calls = 0;
    double total = 0.0;
};

// The expected count is frames * dt / interval: 4000 * 0.025 is 100 s, which at 2 s makes 50.
struct IntervalCase {
    float interval;
    float dt;
    int frames;
    int expectedFires;
};

// Takes only the parameter interface, because TestWithParam would bring in a second
// ::testing::Test base beside the one from CoreTest.
class SchedulerIntervalTest : public CoreTest, public ::testing::WithParamInterface<IntervalCase> {};

// The intervals the scenes use, driven at the app's 40 frames per second.
TEST_P(SchedulerIntervalTest, FiresOncePerIntervalWithoutDrift) {
    const IntervalCase& c = GetParam();
    Scene* scene = Scene::create();
    runScene(scene);
    std::vector<float> args;
    scene->schedule([&](float elapsed) { args.push_back(elapsed); }, c.interval, "tick");
    frames(c.frames, c.dt);
    ASSERT_EQ(static_cast<int>(args.size()), c.expectedFires);
    // Half a frame of tolerance means that a fire one whole frame early or late fails.
    for (float a : args) EXPECT_NEAR(a, c.interval, c.dt * 0.5f);
}

// In the last row 15 frames make one interval. If rounding pushed each fire to the 16th frame and
// the count restarted there, 6000 frames would give 375 fires, not 400.
INSTANTIATE_TEST_SUITE_P(Intervals, SchedulerIntervalTest,
                         ::testing::Values(IntervalCase{2.0f, 0.025f, 4000, 50},  // 100 s
                                           IntervalCase{0.25f, 0.025f, 4000, 400},
                                           IntervalCase{0.2f, 0.025f, 4000, 500},
                                           IntervalCase{0.25f, 1.f / 60.f, 6000, 400}));

TEST_F(CoreTest, LongFrameFiresOnceWithTheTimeSinceTheLastFire) {
    Scene* scene = Scene::create();
    runScene(scene);
    std::vector<float> args;
    scene->schedule([&](float elapsed) { args.push_back(elapsed); }, 2.f, "tick");
    // The fires due at 2 s and 4 s both fall inside this frame, but the callback runs once and is
    // given the whole 5 s.
    director()->drawFrame(5.f);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_FLOAT_EQ(args[0], 5.f);
    // The next one keeps to the 2 s grid: due at 6 s.
    director()->drawFrame(0.9f);
    // The clock stands at 5.9 s here. The next frame takes it to 6.1 s, past the 6 s mark, and the
    // callback gets the 1.1 s since its last run.
    EXPECT_EQ(args.size(), 1u);
    director()->drawFrame(0.2f);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_NEAR(args[1], 1.1f, 1e-5f);
}

TEST_F(CoreTest, UnscheduleAndRescheduleReplaceTheTimer) {
    Scene* scene = Scene::create();
    runScene(scene);
    int fires = 0;
    scene->schedule([&](float) { ++fires; }, 0.5f, "tick");
    EXPECT_TRUE(scene->isScheduled("tick"));
    EXPECT_FALSE(scene->isScheduled("other"));
    frames(4, 0.25f);
    EXPECT_EQ(fires, 2);
    // Same key again: one timer, new interval.
    scene->schedule([&](float) { fires += 100; }, 0.25f, "tick");
    frames(2, 0.25f);
    // Two fires of the new timer add 200 to the earlier 2. Had the old timer stayed as well, it
    // would have fired once more in this half second and made 203.
    EXPECT_EQ(fires, 202);
    scene->unschedule("tick");
    EXPECT_FALSE(scene->isScheduled("tick"));
    frames(4, 0.25f);
    EXPECT_EQ(fires, 202);
}

TEST_F(CoreTest, PerFrameUpdateAndCallbacksThatChangeTheSchedule) {
    Scene* scene = Scene::create();
    runScene(scene);
    UpdateCounter* counter = UpdateCounter::create();
    scene->addChild(counter);
    counter->scheduleUpdate();
    counter->scheduleUpdate();  // twice is still once per frame

    int once = 0, added = 0;
    scene->schedule(
        [&](float) {
            ++once;
            // The lambda still reads its captures on the next line, so the callable has to stay
            // alive until the call returns.
            scene->unschedule("once");  // a callback may remove itself
            scene->schedule([&](float) { ++added; }, 0.f, "added");
        },
        0.f, "once");
    director()->drawFrame(0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 0);  // timers added during the update start in the next frame
    frames(3, 0.1f);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(counter->calls, 4);
    EXPECT_NEAR(counter->total, 0.4, 1e-6);

    counter->unscheduleUpdate();
    frames(2, 0.1f);
    EXPECT_EQ(counter->calls, 4);
}

TEST_F(CoreTest, TimersOfANodeOffTheSceneWaitAndKeepTheirProgress) {
    Scene* scene = Scene::create();
    runScene(scene);
    Node* n = Node::create();
    n->retain();
    int fires = 0;
    n->schedule([&](float) { ++fires; }, 1.f, "tick");
    frames(20, 0.1f);
    EXPECT_EQ(fires, 0);  // never in the running scene yet

    scene->addChild(n);
    // Steps of 0.125 s add up exactly in binary floating point, so 0.75 s and the later 0.25 s
    // reach 1 s with no rounding. The 5 s off the scene in between add nothing.
    frames(6, 0.125f);  // 0.75 s
    EXPECT_EQ(fires, 0);
    n->removeFromParentAndCleanup(false);
    frames(40, 0.125f);
    EXPECT_EQ(fires, 0);
    scene->addChild(n);
    frames(2, 0.125f);  // 0.25 s more makes the full second
    EXPECT_EQ(fires, 1);
    n->release();
}

TEST_F(CoreTest, CallbackThatRemovesItsOwnNodeIsSafe) {
    Scene* scene = Scene::create();
    runScene(scene);
    bool gone = false;
    // The test takes no reference of its own, so the node can be freed once the callback has
    // removed it.
    auto* n = coretest::Probe::create("n", &gone);
    scene->addChild(n);
    int fires = 0;
    n->schedule(
        [&, n](float) {
            ++fires;
            n->removeFromParent();
        },
        0.f, "suicide");
    frames(3, 0.1f);
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(gone);
}

}  // namespace
