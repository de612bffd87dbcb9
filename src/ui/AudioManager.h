#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace velkar {

// Plays the game's six sound effects through the one sound source on its object, each at its
// own volume, unless the player has switched sound off.
class AudioManager final : public engine::Component {
public:
    enum class AudioClipType { Fail = 0, UiTap = 1, CloseGap = 2, Succes = 3, ChangeDirection = 4, Gem = 5 };

    // Set when the component is created; empty once it is gone.
    static inline engine::Ref<AudioManager> Instance;

    engine::AudioClipRef FailClip;
    engine::AudioClipRef UiTapClip;
    engine::AudioClipRef CloseGapClip;
    engine::AudioClipRef SuccesClip;
    engine::AudioClipRef ChangeDirectionClip;
    engine::AudioClipRef GemClip;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Sets the shared source to the type's volume and starts its clip over whatever is playing.
    // With sound off nothing happens; a type outside the enumeration throws std::out_of_range.
    void PlayClip(AudioClipType type);
    // Sound is on exactly when the stored "VelkarSoundSetting" is 1 (1 when absent).
    void UpdateSoundSetting();

private:
    engine::Ref<engine::AudioSource> audioSource;
    bool soundsOn = true;
};

} // namespace velkar
