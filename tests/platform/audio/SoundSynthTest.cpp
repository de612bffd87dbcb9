/*
 * Judges synthesized sound by measuring it instead of comparing it with stored samples: sign
 * changes give the pitch, the peak gives the level, and the sample-to-sample difference gives the
 * brightness. Tones are added to a synth, then Mix yields float samples, or Render yields a 16-bit
 * clip with its peak limited. Many tones use a flat envelope, so that the level stays constant and
 * only the property under test varies.
 */
#include "platform/audio/SoundSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace engine;

namespace {

// Compares neighbours within [from, to), cut off at the end of the samples. Zero counts as
// positive, so touching zero from above adds nothing. A periodic wave crosses twice per period, so
// changes / seconds / 2 is its pitch in Hz.
int SignChanges(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int changes = 0;
    for (std::size_t i = from + 1; i < to && i < s.size(); ++i) {
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++changes;
    }
    return changes;
}

// An empty window, or one past the end, gives 0. An upper bound on the peak therefore also passes
// for a mix that is too short.
float Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// Mean square of the sample-to-sample difference: high for bright sounds, low for dull ones.
double Brightness(const std::vector<float>& s) {
    double sum = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i) sum += (s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    // Needs at least one sample: an empty mix would give 0/0, a NaN that fails any comparison.
    return sum / static_cast<double>(s.size());
}

} // namespace

TEST(SoundSynth, EveryOscillatorRunsAtItsPitch) {
    for (Waveform wave : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw}) {
        SoundSynth synth(44100);
        // At 44100 samples per second, 441 Hz has a period of exactly 100 samples, so one second
        // holds 441 periods and 882 sign changes.
        synth.Add(Tone{.wave = wave, .startHz = 441.0f, .duration = 1.0f,
                       .envelope = Envelope{.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}});
        const std::vector<float> mix = synth.Mix();
        ASSERT_EQ(mix.size(), 44100u);
        // Two sign changes per period, give or take the edges.
        EXPECT_NEAR(SignChanges(mix, 0, mix.size()), 882, 3) << static_cast<int>(wave);
        EXPECT_NEAR(Peak(mix, 0, mix.size()), 1.0f, 0.01f) << static_cast<int>(wave);
    }
}

TEST(SoundSynth, SweepGlidesFromStartToEndPitch) {
    SoundSynth synth(44100);
    synth.Add(Tone{.startHz = 200.0f, .endHz = 800.0f, .duration = 1.0f,
                   .envelope = Envelope{.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}});
    const std::vector<float> mix = synth.Mix();
    // Over the first and last 50 ms the pitch is near 200 Hz and near 800 Hz.
    EXPECT_NEAR(SignChanges(mix, 0, 2205) / 0.05 / 2.0, 207.0, 25.0);
    // One sign change in a 50 ms window is worth 1 / 0.05 / 2 = 10 Hz, so the tolerances cannot be
    // much tighter. The pitch also moves within each window, which puts the expected means
    // slightly above 200 and slightly below 800.
    EXPECT_NEAR(SignChanges(mix, 44100 - 2205, 44100) / 0.05 / 2.0, 780.0, 40.0);
}

TEST(SoundSynth, EnvelopeShapesTheLevel) {
    SoundSynth synth(10000);
    // At 10000 samples per second the attack ends at sample 1000, the decay at 2000, and the
    // release fills samples 8000 to 10000, inside the duration. At sample 9900 the level is about
    // 0.5 * 100 / 2000 = 0.025, just under the 0.03 allowed.
    synth.Add(Tone{.startHz = 500.0f, .duration = 1.0f,
                   .envelope = Envelope{.attack = 0.1f, .decay = 0.1f, .sustain = 0.5f, .release = 0.2f}});
    const std::vector<float> mix = synth.Mix();
    EXPECT_LT(Peak(mix, 0, 100), 0.11f);            // first 10 ms of a 100 ms attack
    EXPECT_NEAR(Peak(mix, 950, 1050), 1.0f, 0.06f); // the top of the attack
    EXPECT_NEAR(Peak(mix, 3000, 7000), 0.5f, 0.01f); // sustain
    EXPECT_LT(Peak(mix, 9900, 10000), 0.03f);       // the release has nearly reached silence
}

TEST(SoundSynth, TonesStartAtTheirOffsetAndMix) {
    SoundSynth synth(1000);
    // The start of 0.5 s is sample 500, so everything before it must be exactly silent. The length
    // is start plus duration: 0.5 + 0.5 = 1 second.
    synth.Add(Tone{.startHz = 50.0f, .start = 0.5f, .duration = 0.5f, .gain = 0.25f,
                   .envelope = Envelope{.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f}});
    EXPECT_FLOAT_EQ(synth.Length(), 1.0f);
    const std::vector<float> mix = synth.Mix();
    EXPECT_EQ(Peak(mix, 0, 500), 0.0f);
    EXPECT_NEAR(Peak(mix, 500, 1000), 0.25f, 0.001f);
}

TEST(SoundSynth, LowPassDullsNoise) {
    auto noise = [](float lowpassHz) {
        // Each call builds a new synth with the same seed, so raw and dull start from the same
        // noise and differ only by the filter.
        SoundSynth synth(44100, 7);
        synth.Add(Tone{.wave = Waveform::Noise, .startHz = 0.0f, .duration = 0.5f, .envelope = {}, .lowpassHz = lowpassHz});
        return synth.Mix();
    };
    const std::vector<float> raw = noise(0.0f), dull = noise(500.0f);
    EXPECT_GT(Brightness(raw), 20.0 * Brightness(dull));
    EXPECT_EQ(noise(0.0f), raw) << "the same seed gives the same noise";
}

TEST(SoundSynth, RenderScalesDownLoudMixesOnly) {
    SoundSynth loud(8000);
    const Envelope flat{.attack = 0.0f, .decay = 0.0f, .sustain = 1.0f, .release = 0.0f};
    // Two identical tones in phase add up to a peak near 2, beyond full scale, so Render must
    // scale down to the requested 0.5 of 32767, about 16384.
    loud.Add(Tone{.startHz = 100.0f, .duration = 0.2f, .envelope = flat});
    loud.Add(Tone{.startHz = 100.0f, .duration = 0.2f, .envelope = flat});
    const AudioClipRef clip = loud.Render("loud", 0.5f);
    ASSERT_EQ(clip->samples.size(), 1600u);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->name, "loud");
    const auto [lo, hi] = std::minmax_element(clip->samples.begin(), clip->samples.end());
    // The largest swing may be on either side of zero. Negating an int16_t promotes it to int, so
    // even -32768 does not overflow.
    EXPECT_NEAR(std::max(-*lo, static_cast<int>(*hi)), 16384, 2);

    SoundSynth quiet(8000);
    quiet.Add(Tone{.startHz = 100.0f, .duration = 0.2f, .gain = 0.1f, .envelope = flat});
    const AudioClipRef soft = quiet.Render("quiet", 0.9f);
    const auto softPeak = *std::max_element(soft->samples.begin(), soft->samples.end());
    // 0.1 of full scale is about 3277. Raising the mix to the 0.9 limit would give about 29490
    // instead.
    EXPECT_NEAR(softPeak, 3277, 2) << "a quiet mix is not made louder";
}

TEST(SoundSynth, IgnoresMeaninglessTones) {
    SoundSynth synth;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each pair spoils one field and keeps the other valid, so a missing check on either the start
    // or the duration is noticed.
    for (auto [start, duration] : {std::pair{0.0f, -1.0f}, {0.0f, nan}, {-0.5f, 0.1f}, {nan, 0.1f}}) {
        Tone tone;
        tone.start = start;
        tone.duration = duration;
        synth.Add(tone);
    }
    EXPECT_EQ(synth.Length(), 0.0f);
    EXPECT_TRUE(synth.Render("nothing")->samples.empty());
}
