/*
 * Checks integer ranges, unit floats and repeatability of a generator whose state is shared
 * through static calls, which is why each test seeds it before drawing.
 */
#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace engine;

namespace {

TEST(Random, RangeStaysInsideAndNeverReturnsMax) {
    struct Case {
        int min;
        int max;
    };
    Random::InitState(7);
    // The range 5..6 has one possible result, 5. The last case spans the whole of int, where max -
    // min does not fit in an int.
    for (const Case& c : {Case{0, 3}, Case{-2, 2}, Case{5, 6}, Case{0, 9}, Case{-2147483647 - 1, 2147483647}}) {
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened before subtracting, since 2147483647 - (-2147483648) = 4294967295 would overflow
        // int.
        const long long span = static_cast<long long>(c.max) - c.min;
        // 5000 draws are plenty to hit up to 16 values, but could not cover the full int span.
        if (span <= 16) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << c.min << ".." << c.max;
        }
    }
    EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range gives min";
    // Reversed bounds are not swapped: the first argument comes back.
    EXPECT_EQ(Random::Range(5, 1), 5);
}

TEST(Random, ValueCoversZeroToOneWithBothEnds) {
    Random::InitState(11);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 1e-4f);
    EXPECT_GT(highest, 1.0f - 1e-4f);
    // Both ends are real outcomes: these seeds reach them within their first thousand draws.
    auto reaches = [](uint64_t seed, float wanted) {
        Random::InitState(seed);
        for (int i = 0; i < 1000; ++i) {
            if (Random::Value() == wanted) return true;
        }
        return false;
    };
    EXPECT_TRUE(reaches(13032, 0.0f));
    EXPECT_TRUE(reaches(56389, 1.0f));

    for (int i = 0; i < 1000; ++i) {
        // Unlike the integer overload, the float one may return its maximum.
        const float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
    }
    EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence) {
    auto draw = [](uint64_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            // Integer and float draws alternate, so both must follow the seed. Values below 1000
            // convert to float exactly.
            out.push_back(static_cast<float>(Random::Range(0, 1000)));
            out.push_back(Random::Value());
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

} // namespace
