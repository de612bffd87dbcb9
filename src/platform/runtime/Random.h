#pragma once
#include <cstdint>

namespace engine {

// The game's shared random generator. Deterministic for a given seed on every platform.
namespace Random {
void InitState(uint64_t seed);
// An integer in [min, max), max excluded; min when max <= min.
int Range(int min, int max);
// A float in [0, 1], both ends included.
float Value();
// A float in [min, max], both ends included.
float Range(float min, float max);
} // namespace Random

} // namespace engine
