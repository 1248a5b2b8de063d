/*
 * Tests stage::Random for repeatable sequences after seeding and for integers that keep to both
 * inclusive bounds.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/system/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using stage::Random;

namespace {

TEST(Random, SameSeedGivesSameSequence) {
    testsupport::TestEngine engine_;
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(Random::randomInt(0, 999999));
        return v;
    };
    Random::seed(12345);
    auto a = draw();
    // Without this second seeding, b would continue where a stopped instead of repeating it.
    Random::seed(12345);
    auto b = draw();
    Random::seed(54321);
    auto c = draw();
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The engine itself is the one that randomInt draws from.
    Random::seed(7);
    // The engine must yield what a standard mt19937 with seed 7 yields first, so another generator
    // or an extra draw while seeding fails here.
    std::mt19937 reference(7);
    EXPECT_EQ(Random::engine()(), reference());
}

TEST(Random, StaysInsideInclusiveRangeAndReachesBothEnds) {
    testsupport::TestEngine engine_;
    struct Case {
        int lo, hi;
    };
    for (Case c : {Case{0, 9}, Case{-3, 3}, Case{5, 5}, Case{9, 0}, Case{100000, 999999}}) {
        SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
        // A fixed seed for each range keeps the coverage check below from depending on chance
        // between runs.
        Random::seed(99);
        // Bounds may come reversed, so they are sorted for the checks while randomInt gets them as
        // given: 9, 0 is checked against 0 to 9.
        int lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = Random::randomInt(c.lo, c.hi);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            seen.insert(v);
        }
        if (hi - lo < 20) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(hi - lo + 1));  // every value turns up
        }
    }
}

}  // namespace
