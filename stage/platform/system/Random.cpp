#include "stage/platform/system/Random.h"

#include <utility>

#include "stage/base/EngineSlot.h"

namespace stage {

namespace {
// The running engine's generator, seeded from the system's entropy when the engine makes it.
struct Generator {
    std::mt19937 gen{std::random_device{}()};
};
}  // namespace

std::mt19937& Random::engine() { return engineLocal<Generator>("Random (the random generator)").gen; }

void Random::seed(uint32_t value) { engine().seed(value); }

int Random::randomInt(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    std::uniform_int_distribution<int> dist(lo, hi);
    return dist(engine());
}

}  // namespace stage
