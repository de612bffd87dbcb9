/*
 * Measures the samples of each effect clip against limits for length, loudness and edge level, and
 * checks that a second Make call returns the same object.
 */
#include "scenes/SoundEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using velkar::SoundEffects;

TEST(SoundEffects, EveryClipIsShortAudibleAndUnclipped) {
    const SoundEffects& effects = SoundEffects::Make();
    const engine::AudioClipRef clips[] = {effects.FailClip,  effects.UiTapClip,           effects.CloseGapClip,
                                          effects.SuccesClip, effects.ChangeDirectionClip, effects.GemClip};
    for (const engine::AudioClipRef& clip : clips) {
        ASSERT_TRUE(clip);
        // Must stop the test: an empty clip would make the mean below divide by zero and leave
        // front and back undefined.
        ASSERT_FALSE(clip->samples.empty()) << clip->name;
        EXPECT_LT(clip->Seconds(), 1.0f) << clip->name;
        double sumSquares = 0.0;
        int loudest = 0;
        for (int16_t s : clip->samples) {
            // Summed as double because three full-scale squares, about 1.07 billion each, already
            // overflow a 32-bit int.
            sumSquares += static_cast<double>(s) * s;
            // Widened to int first, so -32768 becomes 32768 and fails the full-scale check.
            loudest = std::max(loudest, std::abs(static_cast<int>(s)));
        }
        const double rms = std::sqrt(sumSquares / static_cast<double>(clip->samples.size()));
        // The floor is 2 percent of full scale, about 655.
        EXPECT_GT(rms, 32767.0 * 0.02) << clip->name << " is nearly silent";
        EXPECT_LT(loudest, 32767) << clip->name << " reaches full scale";
        // Starts and ends near silence, so no click at either edge.
        EXPECT_LT(std::abs(clip->samples.front()), 2000) << clip->name;
        EXPECT_LT(std::abs(clip->samples.back()), 500) << clip->name;
    }
    EXPECT_EQ(&SoundEffects::Make(), &effects) << "synthesised once";
}
