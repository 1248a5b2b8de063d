// The frame clock on virtual display clocks: even steps of the refresh period at any rate and
// under scheduling jitter, missed refreshes and stalls, early calls paid back, and a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "stage/director/FrameClock.h"

using stage::FrameClock;

namespace {

struct Cadence {
    double hz;
    double jitter;  // each call up to this many seconds early or late
    double firstPeriod;
};

class FrameClockCadence : public ::testing::TestWithParam<Cadence> {};

TEST_P(FrameClockCadence, StepsByOneEvenPeriodAtEveryCallOnceItHasMeasuredTheDisplay) {
    const Cadence c = GetParam();
    const double period = 1.0 / c.hz;
    FrameClock clock(c.firstPeriod);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
    const int calls = int(3 * c.hz);
    double ran = 0;
    std::vector<double> steps;
    for (int i = 0; i < calls; ++i) {
        const double t = 50.0 + i * period + (c.jitter > 0 ? jitter(random) : 0.0);
        const double step = clock.tick(t);
        ASSERT_GT(step, 0) << "call " << i;
        // Once the clock has measured the display for half a second.
        if (i * period >= 0.5) steps.push_back(step);
        ran += step;
    }
    double mean = 0;
    for (double s : steps) mean += s;
    mean /= double(steps.size());
    double var = 0;
    for (double s : steps) var += (s - mean) * (s - mean);
    const double spread = std::sqrt(var / double(steps.size())) / mean;
    EXPECT_LE(spread, 0.005) << c.hz << " Hz";
    EXPECT_NEAR(mean, period, 0.005 * period) << c.hz << " Hz";
    EXPECT_NEAR(clock.period(), period, 0.005 * period);
    // The frames' time keeps up with the display's (the first call is one period of its own).
    EXPECT_NEAR(ran, calls * period, 2 * period);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameClockCadence,
                         ::testing::Values(Cadence{60, 0, 0.025}, Cadence{90, 0, 0.025}, Cadence{120, 0, 0.025},
                                           Cadence{144, 0, 1.0 / 60}, Cadence{40, 0, 1.0 / 60},
                                           Cadence{60, 0.002, 0.025}, Cadence{120, 0.001, 1.0 / 60}));

TEST(FrameClock, TheFirstStepIsTheFirstPeriodAndAnyIntervalIsLearntAtOnce) {
    FrameClock clock(0.025);
    EXPECT_DOUBLE_EQ(clock.tick(10.0), 0.025);
    EXPECT_NEAR(clock.tick(10.0 + 1.0 / 60), 1.0 / 60, 1e-12);
    EXPECT_DOUBLE_EQ(FrameClock(-1).period(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(FrameClock(NAN).period(), 1.0 / 60);
}

TEST(FrameClock, AMissedRefreshStepsByTwoPeriodsAndAStallIsCutToTheLongestStep) {
    const double p = 1.0 / 60;
    FrameClock clock(p);
    double t = 0;
    for (int i = 0; i < 30; ++i) clock.tick(t += p);
    // One refresh missed: two periods, the period unchanged.
    EXPECT_NEAR(clock.tick(t += 2 * p), 2 * p, 1e-9);
    EXPECT_NEAR(clock.tick(t += p), p, 1e-9);
    // A stall of a second: the longest step, the rest dropped (not paid back later), the period
    // unchanged.
    EXPECT_NEAR(clock.tick(t += 1.0), FrameClock::kMaxStepPeriods * p, 1e-9);
    EXPECT_NEAR(clock.period(), p, 1e-9);
    EXPECT_NEAR(clock.tick(t += p), p, 1e-9);
    EXPECT_NEAR(clock.tick(t += p), p, 1e-9);
}

TEST(FrameClock, AnEarlyCallCountsAsOnePeriodAndTheNextLongGapPaysItBack) {
    const double p = 1.0 / 60;
    FrameClock clock(p);
    double t = 0;
    for (int i = 0; i < 30; ++i) clock.tick(t += p);
    // Two calls in one refresh, then a gap of two: three periods passed, three were run.
    EXPECT_NEAR(clock.tick(t += 0.2 * p), p, 0.01 * p);
    EXPECT_NEAR(clock.tick(t += 1.8 * p), p, 0.01 * p);
    EXPECT_NEAR(clock.tick(t += p), p, 0.01 * p);
    // A clock that stands still still runs a frame.
    EXPECT_NEAR(clock.tick(t), p, 0.01 * p);
    EXPECT_NEAR(clock.tick(t += 2 * p), p, 0.01 * p);
}

TEST(FrameClock, ABurstOfCallsDoesNotChangeThePeriodButAFasterDisplayDoes) {
    const double p = 1.0 / 60;
    FrameClock clock(p);
    double t = 0;
    for (int i = 0; i < 30; ++i) clock.tick(t += p);
    // A host catching up: six calls a millisecond apart, then on time again.
    for (int i = 0; i < 6; ++i) clock.tick(t += 0.001);
    t += p - 0.006;
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(clock.tick(t += p), p, 0.05 * p) << i;
    EXPECT_NEAR(clock.period(), p, 0.01 * p);
    // A display four times as fast: taken once it keeps up.
    int calls = 0;
    while (std::fabs(clock.tick(t += p / 4) - p / 4) > 0.01 * p && calls < 100) ++calls;
    EXPECT_LE(calls, int(FrameClock::kWindow * 2));
}

TEST(FrameClock, ANewCadenceIsTakenWithinAFewCalls) {
    FrameClock clock(1.0 / 60);
    double t = 0;
    for (int i = 0; i < 60; ++i) clock.tick(t += 1.0 / 60);
    // The display switches to 120 Hz.
    int calls = 0;
    while (std::fabs(clock.tick(t += 1.0 / 120) - 1.0 / 120) > 1e-6 && calls < 100) ++calls;
    EXPECT_LE(calls, int(FrameClock::kWindow / 2 + 1));
}

// After a stall the period measured before stays: the calls around it are as jittery as ever, and
// a span of one interval would be no measure.
TEST(FrameClock, APeriodMeasuredUnderJitterSurvivesAStall) {
    const double p = 1.0 / 60;
    FrameClock clock(p);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    double t = 0;
    for (int i = 0; i < 120; ++i) clock.tick((t += p) + jitter(random));
    t += 0.5;
    EXPECT_NEAR(clock.tick(t + jitter(random)), FrameClock::kMaxStepPeriods * p, 0.05 * p);  // the rest dropped
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(clock.tick((t += p) + jitter(random)), p, 0.01 * p) << i;
    }
}

TEST(FrameClock, ARestartStepsByOnePeriodWhateverTimePassed) {
    const double p = 1.0 / 90;
    FrameClock clock(0.025);
    double t = 0;
    for (int i = 0; i < 20; ++i) clock.tick(t += p);
    clock.restart();
    EXPECT_NEAR(clock.tick(t += 30.0), p, 1e-6);
    EXPECT_NEAR(clock.tick(t += p), p, 1e-6);
}

}  // namespace
