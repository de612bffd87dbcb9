/*
 * Tracks the plays one source has started in voices_, oldest first, and steers them through
 * AudioDevice. A voice is just a handle, so finished ones linger in the list until the next volume
 * change or clip sweeps them out. OnDestroy and the destructor both end in StopAll, which empties
 * the list, so the second run finds nothing to stop.
 */
#include "platform/audio/AudioSource.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioSource::SetVolume(float v) {
    // std::clamp would let NaN through, so a non-finite volume becomes 0; that includes +infinity.
    const float kept = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (kept == volume_) return; // every voice already has it
    volume_ = kept;
    std::erase_if(voices_, [](AudioDevice::Voice voice) { return !AudioDevice::IsPlaying(voice); });
    for (AudioDevice::Voice voice : voices_) AudioDevice::SetVolume(voice, volume_);
}

void AudioSource::PlayOneShot(const AudioClipRef& clip) {
    if (!clip) {
        Log::Error("AudioSource: PlayOneShot was called with no clip");
        return;
    }
    ++playCount_;
    std::erase_if(voices_, [](AudioDevice::Voice voice) { return !AudioDevice::IsPlaying(voice); });
    // Finished plays were swept out above, so this counts sounding ones; the front is the oldest.
    if (voices_.size() >= MaxVoices) {
        AudioDevice::Stop(voices_.front());
        voices_.erase(voices_.begin());
    }
    const AudioDevice::Voice voice = AudioDevice::Play(clip, volume_);
    if (voice.valid()) voices_.push_back(voice);
}

std::vector<float> AudioSource::PlayingVolumes() const {
    std::vector<float> volumes;
    for (AudioDevice::Voice voice : voices_) {
        const float v = AudioDevice::Volume(voice);
        if (v >= 0.0f) volumes.push_back(v);
    }
    return volumes;
}

void AudioSource::StopAll() {
    for (AudioDevice::Voice voice : voices_) AudioDevice::Stop(voice);
    voices_.clear();
}

void AudioSource::OnDestroy() { StopAll(); }

AudioSource::~AudioSource() { StopAll(); }

} // namespace engine
