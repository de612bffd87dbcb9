/*
 * Maps each effect type to a clip and a volume and plays it through a shared source found in
 * Start. The sound setting is cached in soundsOn, so code that changes the stored value must call
 * UpdateSoundSetting for it to take effect.
 */
#include "ui/AudioManager.h"

#include "core/GameValues.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/GameObject.h"

#include <stdexcept>
#include <string>

namespace velkar {

void AudioManager::Awake() { Instance = this; }

void AudioManager::Start() {
    audioSource = gameObject().GetComponent<engine::AudioSource>();
    if (!audioSource) engine::Log::Error("AudioManager: no AudioSource on \"" + gameObject().name + "\"");
    UpdateSoundSetting();
}

void AudioManager::OnDestroy() {
    // Cleared only while it still points here, so that a newer manager which has taken over
    // Instance is kept.
    if (Instance.get() == this) Instance.reset();
}

void AudioManager::PlayClip(AudioClipType type) {
    // Checked before the type is, so an invalid type throws only while sound is on.
    if (!soundsOn) return;
    engine::AudioClipRef clip;
    float volume = 1.0f;
    switch (type) {
    case AudioClipType::Fail: clip = FailClip; volume = 1.0f; break;
    case AudioClipType::UiTap: clip = UiTapClip; volume = 1.0f; break;
    case AudioClipType::CloseGap: clip = CloseGapClip; volume = 0.5f; break;
    case AudioClipType::Succes: clip = SuccesClip; volume = 1.0f; break;
    case AudioClipType::ChangeDirection: clip = ChangeDirectionClip; volume = 0.5f; break;
    case AudioClipType::Gem: clip = GemClip; volume = 1.0f; break;
    default:
        throw std::out_of_range("AudioManager::PlayClip: argument out of range (parameter 'type', actual value " +
                                std::to_string(static_cast<int>(type)) + ")");
    }
    engine::AudioSource* source = audioSource.get();
    // Without a source the call is silent; Start has already logged the missing component.
    if (!source) return;
    source->SetVolume(volume);
    source->PlayOneShot(clip);
}

void AudioManager::UpdateSoundSetting() { soundsOn = engine::PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1) == 1; }

} // namespace velkar
