#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/runtime/Component.h"

#include <cstddef>
#include <vector>

namespace engine {

// One sound source: one-shot clips overlap on it and all follow its single volume (0..1).
class AudioSource final : public Component {
public:
    // One-shots of one source sounding at once; a further one stops the oldest.
    static constexpr std::size_t MaxVoices = 8;

    float volume() const { return volume_; }
    // Takes effect at once on every one-shot of this source still sounding, and on later ones.
    void SetVolume(float v);
    // Starts `clip` once, overlapping whatever this source is still playing (up to MaxVoices).
    // A null clip is logged and ignored.
    void PlayOneShot(const AudioClipRef& clip);
    // How many one-shots this source has started (tests, and the log when no device is open).
    int PlayCount() const { return playCount_; }
    // The mixer volume of each one-shot of this source still sounding, oldest first.
    std::vector<float> PlayingVolumes() const;
    // Destroying the source stops its sounds.
    void OnDestroy() override;
    ~AudioSource() override;

private:
    void StopAll();

    float volume_ = 1.0f;
    int playCount_ = 0;
    std::vector<AudioDevice::Voice> voices_;
};

} // namespace engine
