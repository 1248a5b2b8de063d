#pragma once
// The running engine's pseudo-random generator, for the engine layer and the app. Main thread only.
#include <cstdint>
#include <random>

namespace stage {

class Random {
public:
    static std::mt19937& engine();
    static void seed(uint32_t value);
    // Uniform over [lo, hi], both ends included; lo > hi are swapped.
    static int randomInt(int lo, int hi);
};

}  // namespace stage
