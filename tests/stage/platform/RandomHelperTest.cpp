/*
 * Checks that seeding RandomHelper makes its draws repeatable and that randomInt stays within
 * inclusive bounds.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/system/RandomHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using stage::RandomHelper;

namespace {

TEST(RandomHelper, SameSeedGivesSameSequence) {
    testsupport::TestEngine engine_;
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(RandomHelper::randomInt(0, 999999));
        return v;
    };
    RandomHelper::seed(12345);
    auto a = draw();
    // Seeding again with the same number must restart the sequence, whatever was drawn before.
    RandomHelper::seed(12345);
    auto b = draw();
    RandomHelper::seed(54321);
    auto c = draw();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The engine itself is the one that randomInt draws from.
    RandomHelper::seed(7);
    // Comparing the first output with a fresh std::mt19937 fixes the generator type and shows that
    // seeding consumes no output.
    std::mt19937 reference(7);
    EXPECT_EQ(RandomHelper::engine()(), reference());
}

TEST(RandomHelper, StaysInsideInclusiveRangeAndReachesBothEnds) {
    testsupport::TestEngine engine_;
    struct Case {
        int lo, hi;
    };
    // Covers a single-value range (5, 5) and reversed bounds (9, 0), which must act like 0 to 9.
    for (Case c : {Case{0, 9}, Case{-3, 3}, Case{5, 5}, Case{9, 0}, Case{100000, 999999}}) {
        SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
        RandomHelper::seed(99);
        int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = RandomHelper::randomInt(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        // For -3 to 3 all 7 values must appear; 5000 draws cannot cover the 900000 values of the
        // widest range.
        if (hi - lo < 20) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1));  // every value turns up
        }
    }
}

}  // namespace
