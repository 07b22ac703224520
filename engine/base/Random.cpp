#include "base/Random.h"

namespace engine {

std::mt19937& Random::engineSource() {
    static std::mt19937 source(1);
    return source;
}

std::mt19937& Random::systemSource() {
    static std::mt19937 source(1);
    return source;
}

void Random::seed(uint32_t seed) {
    engineSource().seed(seed);
    // A different but fixed stream for the system source, so the two never mirror each other.
    systemSource().seed(seed ^ 0x9E3779B9u);
}

// The conversions are written out rather than left to the standard distributions, whose
// results differ between library implementations; a replay must not.
int Random::randomInt(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min)) + 1;
    return int(int64_t(min) + int64_t(uint64_t(engineSource()()) % span));
}

float Random::random0To1() {
    return float(engineSource()() >> 8) * (1.0f / 16777216.0f);
}

float Random::randomFloat(float min, float max) { return min + (max - min) * random0To1(); }

float Random::randomMinus1To1() { return random0To1() * 2.0f - 1.0f; }

uint32_t Random::system32() { return systemSource()(); }

}  // namespace engine
