/*
 * Draws numbers from one shared generator, seeded from the random device on first use.
 */
#include "stage/platform/system/RandomHelper.h"

#include <utility>

namespace stage {

std::mt19937& RandomHelper::engine() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

void RandomHelper::seed(uint32_t value) { engine().seed(value); }

int RandomHelper::randomInt(int lo, int hi) {
    // The distribution requires lo <= hi; (5, 2) draws from 2 to 5.
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine());
}

}  // namespace stage
