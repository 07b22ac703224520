#pragma once
// The two random sources the game draws from: the engine's uniform random engine and the
// system's 32-bit source. Both are seeded from one seed so that a run is reproducible.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void seed(uint32_t seed);

    // The engine's uniform source.
    static int randomInt(int min, int max);          // inclusive bounds
    static float randomFloat(float min, float max);  // [min, max)
    static float random0To1();
    static float randomMinus1To1();

    // The system's 32-bit source (uniform over all 32-bit values).
    static uint32_t system32();

private:
    static std::mt19937& engineSource();
    static std::mt19937& systemSource();
};

}  // namespace engine
