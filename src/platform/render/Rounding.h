#pragma once
#include <cmath>

namespace engine {

// std::lround, halves away from zero, without the library call that painting a frame would
// otherwise make some thousands of times.
inline long RoundHalfAway(float v) {
    if (!(std::fabs(v) < 1073741824.0f)) return std::lround(v); // NaN too
    const int whole = static_cast<int>(v);                   // towards zero
    const float rest = v - static_cast<float>(whole);        // exact: whole is v's integer part
    return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

} // namespace engine
