/*
 * Synthesises six short clips from layered tones and keeps them in one set shared by the whole
 * program. SynthesiseNext fills the first empty slot of that set, and Make repeats it until no
 * slot is empty. AssignTo then passes the clips to an AudioManager, so it belongs after Make. The
 * slots are filled without a lock, so these calls must not run on two threads at once.
 */
#include "scenes/SoundEffects.h"

#include "platform/audio/SoundSynth.h"
#include "ui/AudioManager.h"

#include <utility>

namespace velkar {
namespace {

using engine::Envelope;
using engine::SoundSynth;
using engine::Tone;
using engine::Waveform;

// A low body that drops in pitch under a burst of muffled noise.
engine::AudioClipRef Fail() {
    // The three layers start together and end one after another: the noise at 0.28 s, the triangle
    // at 0.4 s and the sine at 0.5 s, so the low fall is heard last.
    SoundSynth synth;
    synth.Add(Tone{.wave = Waveform::Sine, .startHz = 190.0f, .endHz = 42.0f, .duration = 0.5f, .gain = 1.0f,
                   .envelope = Envelope{.attack = 0.003f, .decay = 0.35f, .sustain = 0.15f, .release = 0.12f}});
    synth.Add(Tone{.wave = Waveform::Triangle, .startHz = 120.0f, .endHz = 55.0f, .duration = 0.4f, .gain = 0.45f,
                   .envelope = Envelope{.attack = 0.002f, .decay = 0.25f, .sustain = 0.1f, .release = 0.1f},
                   .lowpassHz = 900.0f});
    synth.Add(Tone{.wave = Waveform::Noise, .startHz = 0.0f, .duration = 0.28f, .gain = 0.7f,
                   .envelope = Envelope{.attack = 0.001f, .decay = 0.12f, .sustain = 0.2f, .release = 0.12f},
                   .lowpassHz = 700.0f});
    return synth.Render("Fail", 0.9f);
}

// A crisp, very short click.
engine::AudioClipRef UiTap() {
    SoundSynth synth;
    // Falls one octave, from 1900 to 950 Hz, in 45 ms; the noise adds an edge to the first 12 ms
    // only.
    synth.Add(Tone{.wave = Waveform::Sine, .startHz = 1900.0f, .endHz = 950.0f, .duration = 0.045f, .gain = 1.0f,
                   .envelope = Envelope{.attack = 0.001f, .decay = 0.02f, .sustain = 0.3f, .release = 0.02f}});
    synth.Add(Tone{.wave = Waveform::Noise, .startHz = 0.0f, .duration = 0.012f, .gain = 0.35f,
                   .envelope = Envelope{.attack = 0.0005f, .decay = 0.006f, .sustain = 0.2f, .release = 0.005f},
                   .lowpassHz = 5000.0f});
    return synth.Render("UiTap", 0.8f);
}

// A soft swell of filtered air with a small rising blip inside it.
engine::AudioClipRef CloseGap() {
    SoundSynth synth;
    // Attack, decay and release add up to the full 0.3 s, so the swell never holds still. The blip
    // runs from 0.06 to 0.2 s, across its loudest part.
    synth.Add(Tone{.wave = Waveform::Noise, .startHz = 0.0f, .duration = 0.3f, .gain = 0.8f,
                   .envelope = Envelope{.attack = 0.1f, .decay = 0.05f, .sustain = 0.8f, .release = 0.15f},
                   .lowpassHz = 1400.0f});
    synth.Add(Tone{.wave = Waveform::Sine, .startHz = 520.0f, .endHz = 820.0f, .start = 0.06f, .duration = 0.14f,
                   .gain = 0.5f, .envelope = Envelope{.attack = 0.01f, .decay = 0.05f, .sustain = 0.5f, .release = 0.07f}});
    return synth.Render("CloseGap", 0.8f);
}

// Four notes rising through a major chord, the top one ringing out.
engine::AudioClipRef Succes() {
    SoundSynth synth;
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.50f};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        // Notes start at 0, 0.085, 0.17 and 0.255 s. Each of the first three lasts 0.2 s and so
        // overlaps the next; the last ends at 0.675 s.
        const float start = 0.085f * static_cast<float>(i);
        const float duration = last ? 0.42f : 0.2f;
        const Envelope envelope{.attack = 0.005f, .decay = 0.08f, .sustain = 0.45f, .release = last ? 0.3f : 0.1f};
        synth.Add(Tone{.wave = Waveform::Triangle, .startHz = notes[i], .start = start, .duration = duration,
                       .gain = 0.6f, .envelope = envelope});
        synth.Add(Tone{.wave = Waveform::Sine, .startHz = notes[i] * 2.0f, .start = start, .duration = duration,
                       .gain = 0.2f, .envelope = envelope});
    }
    return synth.Render("Succes", 0.85f);
}

// The softest sound of the set: it plays at every steering press.
engine::AudioClipRef ChangeDirection() {
    SoundSynth synth;
    synth.Add(Tone{.wave = Waveform::Sine, .startHz = 1250.0f, .endHz = 820.0f, .duration = 0.03f, .gain = 1.0f,
                   .envelope = Envelope{.attack = 0.001f, .decay = 0.015f, .sustain = 0.3f, .release = 0.012f}});
    // Rendered at 0.5, where the other clips use 0.8 to 0.9.
    return synth.Render("ChangeDirection", 0.5f);
}

// Two bell-like notes a fourth apart, each with a quiet overtone for shine.
engine::AudioClipRef Gem() {
    SoundSynth synth;
    const float notes[] = {1318.51f, 1760.00f};
    for (int i = 0; i < 2; ++i) {
        const float start = 0.075f * static_cast<float>(i);
        const float duration = i == 0 ? 0.22f : 0.36f;
        // The release takes what attack and decay leave, less 8 ms: 0.09 s for the first note and
        // 0.23 s for the second.
        const Envelope envelope{.attack = 0.002f, .decay = 0.12f, .sustain = 0.25f, .release = duration - 0.13f};
        synth.Add(Tone{.wave = Waveform::Sine, .startHz = notes[i], .start = start, .duration = duration,
                       .gain = 0.7f, .envelope = envelope});
        // 2.76 is not a whole multiple, which gives the metallic ring of a bell: 1318.51 Hz gets
        // an overtone near 3639 Hz.
        synth.Add(Tone{.wave = Waveform::Sine, .startHz = notes[i] * 2.76f, .start = start, .duration = duration * 0.5f,
                       .gain = 0.18f, .envelope = envelope});
    }
    return synth.Render("Gem", 0.85f);
}

SoundEffects& Made() {
    // Created on first use and kept until the program ends, so the reference Make returns stays
    // valid.
    static SoundEffects effects;
    return effects;
}

} // namespace

bool SoundEffects::SynthesiseNext() {
    SoundEffects& effects = Made();
    // A new effect needs a field, a row here and a line in AssignTo.
    const std::pair<engine::AudioClipRef SoundEffects::*, engine::AudioClipRef (*)()> clips[] = {
        {&SoundEffects::FailClip, Fail},
        {&SoundEffects::UiTapClip, UiTap},
        {&SoundEffects::CloseGapClip, CloseGap},
        {&SoundEffects::SuccesClip, Succes},
        {&SoundEffects::ChangeDirectionClip, ChangeDirection},
        {&SoundEffects::GemClip, Gem},
    };
    for (const auto& [clip, synthesise] : clips) {
        // A filled slot counts as made. Each function must therefore return a non-empty clip, or
        // its slot would stay open and Make would loop for ever.
        if (effects.*clip) continue;
        effects.*clip = synthesise();
        return true;
    }
    return false;
}

const SoundEffects& SoundEffects::Make() {
    // Makes only what is left: after two earlier SynthesiseNext calls, four clips.
    while (SynthesiseNext()) {
    }
    return Made();
}

// Copies from the set it is called on; a slot still empty is passed on empty.
void SoundEffects::AssignTo(AudioManager& manager) const {
    manager.FailClip = FailClip;
    manager.UiTapClip = UiTapClip;
    manager.CloseGapClip = CloseGapClip;
    manager.SuccesClip = SuccesClip;
    manager.ChangeDirectionClip = ChangeDirectionClip;
    manager.GemClip = GemClip;
}

} // namespace velkar
