/*
 * Turns a list of tones into a 16-bit clip. Add collects the tones, Mix sums them into one float
 * buffer, and Render scales that buffer and converts it to integers. For each sample an oscillator
 * or noise value passes through the low-pass, then the envelope, then the gain. Phase, filter and
 * held noise level start afresh for each tone, while the random state runs on from tone to tone,
 * so the order of Add calls affects the noise.
 */
#include "platform/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

float EnvelopeBeforeRelease(const Envelope& e, float t) {
    if (t < e.attack) return t / e.attack;
    t -= std::max(e.attack, 0.0f);
    if (t < e.decay) return 1.0f - (1.0f - e.sustain) * (t / e.decay);
    return e.sustain;
}

// The release is cut to the duration and fades from the level reached when it begins, which may be
// mid-decay. With the default envelope and 0.1 s it starts at 0.05 s: 0.045 s into the decay the
// level is 1 - 0.3 * 0.9 = 0.73, and it falls linearly from there to 0.
float EnvelopeAt(const Envelope& e, float duration, float t) {
    const float release = std::clamp(e.release, 0.0f, duration);
    const float releaseStart = duration - release;
    if (t < releaseStart || release <= 0.0f) return EnvelopeBeforeRelease(e, t);
    return EnvelopeBeforeRelease(e, releaseStart) * (duration - t) / release;
}

uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float Oscillator(Waveform wave, double phase, float duty) {
    switch (wave) {
    case Waveform::Sine: return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    case Waveform::Square: return phase < duty ? 1.0f : -1.0f;
    case Waveform::Triangle: return static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
    case Waveform::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case Waveform::Noise: break;
    }
    return 0.0f;
}

} // namespace

// A zero seed would lock NextRandom at zero, since shifts and XORs of zero give zero, so it
// becomes 1.
SoundSynth::SoundSynth(int sampleRate, uint32_t noiseSeed)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), noiseSeed_(noiseSeed != 0 ? noiseSeed : 1) {}

SoundSynth& SoundSynth::Add(const Tone& tone) {
    if (tone.duration > 0.0f && tone.start >= 0.0f && std::isfinite(tone.duration) && std::isfinite(tone.start)) {
        tones_.push_back(tone);
    }
    return *this;
}

float SoundSynth::Length() const {
    float end = 0.0f;
    for (const Tone& tone : tones_) end = std::max(end, tone.start + tone.duration);
    return end;
}

std::vector<float> SoundSynth::Mix() const {
    const auto total = static_cast<std::size_t>(std::ceil(Length() * static_cast<float>(sampleRate_)));
    std::vector<float> mix(total, 0.0f);
    const double dt = 1.0 / sampleRate_;
    uint32_t random = noiseSeed_;
    for (const Tone& tone : tones_) {
        const auto first = static_cast<std::size_t>(std::lround(tone.start * static_cast<float>(sampleRate_)));
        const auto count = static_cast<std::size_t>(std::lround(tone.duration * static_cast<float>(sampleRate_)));
        const bool sweeps = tone.endHz > 0.0f && tone.startHz > 0.0f && tone.endHz != tone.startHz;
        const double logRatio = sweeps ? std::log(static_cast<double>(tone.endHz) / tone.startHz) : 0.0;
        const double filterAlpha =
            tone.lowpassHz > 0.0f ? 1.0 - std::exp(-2.0 * std::numbers::pi * tone.lowpassHz * dt) : 1.0;
        double phase = 0.0;
        double filtered = 0.0;
        float held = 0.0f;
        // first and count are rounded separately, so together they can pass the end of the buffer:
        // a start and a duration of half a sample each round to 1 + 1, while total is 1.
        for (std::size_t i = 0; i < count && first + i < total; ++i) {
            const double t = static_cast<double>(i) * dt;
            const double hz = sweeps ? tone.startHz * std::exp(logRatio * t / tone.duration) : tone.startHz;
            float raw;
            if (tone.wave == Waveform::Noise) {
                if (i == 0 || hz <= 0.0 || phase >= 1.0) {
                    // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 to just under
                    // 2, so the level lies in [-1, 1).
                    held = static_cast<float>(NextRandom(random) >> 8) / static_cast<float>(1u << 23) - 1.0f;
                    phase -= std::floor(phase);
                }
                raw = held;
                phase += std::max(hz, 0.0) * dt;
            } else {
                raw = Oscillator(tone.wave, phase, tone.duty);
                phase += std::max(hz, 0.0) * dt;
                phase -= std::floor(phase);
            }
            filtered += filterAlpha * (raw - filtered);
            const float level = EnvelopeAt(tone.envelope, tone.duration, static_cast<float>(t));
            mix[first + i] += static_cast<float>(filtered) * level * tone.gain;
        }
    }
    return mix;
}

AudioClipRef SoundSynth::Render(std::string name, float peak) const {
    std::vector<float> mix = Mix();
    peak = std::clamp(std::isfinite(peak) ? peak : 0.9f, 0.0f, 1.0f);
    float loudest = 0.0f;
    for (float s : mix) loudest = std::max(loudest, std::abs(s));
    // A loudest sample of 1.8 with peak 0.9 gives 0.5; one of 0.4 keeps 1. Silence never exceeds
    // the peak, so there is no division by zero.
    const float scale = loudest > peak ? peak / loudest : 1.0f;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate_;
    clip->samples.reserve(mix.size());
    for (float s : mix) {
        const float scaled = std::clamp(s * scale, -1.0f, 1.0f);
        clip->samples.push_back(static_cast<int16_t>(std::lround(scaled * 32767.0f)));
    }
    return clip;
}

} // namespace engine
