#include "platform/render/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

// Halves go away from zero as std::lround takes them, on both sides of zero, next to the halves,
// where floats are whole numbers already and where they no longer fit an int.
TEST(Rounding, RoundsAsTheLibraryDoes) {
    const float values[] = {0.0f, -0.0f, 0.49999997f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.50000006f,
                            -0.49999997f, 7.25f, -7.75f, 539.5f, 959.49994f, 8388607.5f, -8388607.5f,
                            16777217.0f, 1073741760.0f, -1073741760.0f, 3.0e9f, -3.0e9f};
    for (const float v : values) EXPECT_EQ(RoundHalfAway(v), std::lround(v)) << v;
    for (int i = -4000; i <= 4000; ++i) {
        const float v = static_cast<float>(i) * 0.125f + 0.0625f;
        ASSERT_EQ(RoundHalfAway(v), std::lround(v)) << v;
        ASSERT_EQ(RoundHalfAway(std::nextafter(v + 0.4375f, 0.0f)), std::lround(std::nextafter(v + 0.4375f, 0.0f)));
    }
}
