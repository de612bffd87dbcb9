#pragma once
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Waveform : uint8_t { Sine, Square, Triangle, Saw, Noise };

// Attack-decay-sustain-release, in seconds; the release ends with the tone.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f; // level (0..1) held between the decay and the release
    float release = 0.05f;
};

// One voice of a sound: an oscillator whose pitch slides from `startHz` to `endHz`
// (exponentially, as the ear hears pitch), shaped by an envelope and an optional low-pass.
struct Tone {
    Waveform wave = Waveform::Sine;
    float startHz = 440.0f;
    float endHz = 0.0f;     // 0 or negative: the pitch stays at startHz
    float start = 0.0f;     // seconds into the clip
    float duration = 0.1f;  // seconds, release included
    float gain = 1.0f;
    Envelope envelope;
    float duty = 0.5f;      // Square: the part of each period spent high
    float lowpassHz = 0.0f; // 0: unfiltered
    // For Noise the pitch is the rate at which a new random level is drawn; 0 draws one per sample.
};

// Our own small synthesiser: tones mixed into a clip. Deterministic for a given seed.
class SoundSynth {
public:
    explicit SoundSynth(int sampleRate = 44100, uint32_t noiseSeed = 0x9E3779B9u);

    SoundSynth& Add(const Tone& tone);
    // Seconds from the clip's start to the end of its last tone.
    float Length() const;
    // The unscaled mix, one float per sample.
    std::vector<float> Mix() const;
    // The mix as a clip, scaled down (never up) so that its loudest sample is `peak` of full scale.
    AudioClipRef Render(std::string name, float peak = 0.9f) const;

private:
    int sampleRate_;
    uint32_t noiseSeed_;
    std::vector<Tone> tones_;
};

} // namespace engine
