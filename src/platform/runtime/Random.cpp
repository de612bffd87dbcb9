#include "platform/runtime/Random.h"

#include <algorithm>
#include <random>

namespace engine::Random {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(0x5eedULL);
    return generator;
}
} // namespace

void InitState(uint64_t seed) { Generator().seed(seed); }

int Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw unbiased; the standard distributions differ between libraries.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t draw;
    do {
        draw = Generator()();
    } while (draw >= limit);
    return static_cast<int>(min + static_cast<int64_t>(draw % span));
}

float Value() {
    // 2^24 - 1 even steps from the top bits: every float in the result is reachable, 0 and 1 too.
    constexpr uint64_t steps = (1ULL << 24) - 1;
    return static_cast<float>((Generator()() >> 40) & steps) / static_cast<float>(steps);
}

float Range(float min, float max) {
    if (!(max > min)) return min;
    return std::min(max, min + (max - min) * Value());
}

} // namespace engine::Random
