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

    // Synthesised on the first call; later calls hand out the same clips.
    static const SoundEffects& Make();
    void AssignTo(AudioManager& manager) const;
};

} // namespace velkar
