#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/runtime/Component.h"

namespace engine {

// One sound source: one-shot clips overlap on it and all follow its single volume (0..1).
class AudioSource final : public Component {
public:
    float volume() const { return volume_; }
    void SetVolume(float v);
    void PlayOneShot(const AudioClipRef& clip);
    // How many one-shots this source has started (tests, and the log when no device is open).
    int PlayCount() const { return playCount_; }
    void OnDestroy() override;

private:
    float volume_ = 1.0f;
    int playCount_ = 0;
};

} // namespace engine
