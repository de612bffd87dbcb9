#pragma once
#include "platform/audio/AudioClip.h"

namespace velkar {

class AudioManager;

// The game's six sound effects, synthesised at start-up: no sound files ship with the game.
struct SoundEffects {
    engine::AudioClipRef FailClip;
    engine::AudioClipRef UiTapClip;
    engine::AudioClipRef CloseGapClip;
    engine::AudioClipRef SuccesClip;
    engine::AudioClipRef ChangeDirectionClip;
    engine::AudioClipRef GemClip;

    // Synthesised on the first call, or before it by SynthesiseNext; later calls hand out the same
    // clips.
    static const SoundEffects& Make();
    // Synthesises one clip Make has not made yet, so that the work can be spread over frames;
    // false when none was left.
    static bool SynthesiseNext();
    void AssignTo(AudioManager& manager) const;
};

} // namespace velkar
