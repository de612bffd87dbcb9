#include "platform/audio/AudioDevice.h"

#include "platform/log/Log.h"
#include "platform/render/SdlSystem.h"
#include "platform/runtime/Engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::AudioDevice {
namespace {

constexpr int RequestedFrequency = 44100;
constexpr int RequestedChannels = 2;
constexpr int ChunkSamples = 512; // about 12 ms of latency at 44.1 kHz
constexpr int InitialMixChannels = 32;
constexpr int MaximumMixChannels = 256;

struct Conversion {
    std::weak_ptr<const AudioClip> clip;
    std::vector<Uint8> bytes; // owned here: Mix_QuickLoad_RAW does not copy
    Mix_Chunk* chunk = nullptr;
};

struct State {
    bool tried = false;
    bool open = false;
    bool exitHookInstalled = false;
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    std::vector<uint64_t> channelSerial; // serial of the play last started on each channel
    uint64_t nextSerial = 1;
    bool reportedFull = false;
    std::unordered_map<const AudioClip*, Conversion> conversions;
};

State& Device() {
    static State state;
    return state;
}

// Kept apart from the device state: the application stays paused across a close and reopen.
bool g_paused = false;

int ToMixVolume(float volume) {
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

bool ChunkIsPlaying(const Mix_Chunk* chunk) {
    const int channels = static_cast<int>(Device().channelSerial.size());
    for (int ch = 0; ch < channels; ++ch) {
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
    }
    return false;
}

void FreeConversion(Conversion& conversion) {
    if (conversion.chunk) Mix_FreeChunk(conversion.chunk);
    conversion.chunk = nullptr;
}

// Conversions of clips that are gone, once nothing sounds them any more.
void PruneConversions() {
    auto& conversions = Device().conversions;
    for (auto it = conversions.begin(); it != conversions.end();) {
        if (it->second.clip.expired() && !ChunkIsPlaying(it->second.chunk)) {
            FreeConversion(it->second);
            it = conversions.erase(it);
        } else {
            ++it;
        }
    }
}

Mix_Chunk* ConversionOf(const AudioClipRef& clip) {
    State& state = Device();
    auto found = state.conversions.find(clip.get());
    if (found != state.conversions.end()) {
        if (found->second.clip.lock() == clip) return found->second.chunk;
        // A freed clip's address came back for a new one.
        FreeConversion(found->second);
        state.conversions.erase(found);
    }
    PruneConversions();

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip->sampleRate, state.format,
                          static_cast<Uint8>(state.outputChannels), state.frequency) < 0) {
        Log::Error("Audio: cannot convert clip \"" + clip->name + "\" (" + std::to_string(clip->sampleRate) +
                   " Hz): " + SDL_GetError());
        return nullptr;
    }
    Conversion conversion;
    conversion.clip = clip;
    const int inputBytes = static_cast<int>(clip->samples.size() * sizeof(int16_t));
    conversion.bytes.resize(static_cast<std::size_t>(inputBytes) * std::max(cvt.len_mult, 1));
    std::memcpy(conversion.bytes.data(), clip->samples.data(), static_cast<std::size_t>(inputBytes));
    int outputBytes = inputBytes;
    if (cvt.needed) {
        cvt.buf = conversion.bytes.data();
        cvt.len = inputBytes;
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Error("Audio: cannot convert clip \"" + clip->name + "\": " + SDL_GetError());
            return nullptr;
        }
        outputBytes = cvt.len_cvt;
    }
    conversion.bytes.resize(static_cast<std::size_t>(outputBytes));
    conversion.bytes.shrink_to_fit();
    conversion.chunk = Mix_QuickLoad_RAW(conversion.bytes.data(), static_cast<Uint32>(conversion.bytes.size()));
    if (!conversion.chunk) {
        Log::Error("Audio: cannot load clip \"" + clip->name + "\": " + Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = conversion.chunk;
    state.conversions.emplace(clip.get(), std::move(conversion));
    return chunk;
}

int FreeChannel() {
    State& state = Device();
    const int channels = static_cast<int>(state.channelSerial.size());
    for (int ch = 0; ch < channels; ++ch) {
        if (!Mix_Playing(ch)) return ch;
    }
    if (channels >= MaximumMixChannels) {
        // Every channel sounds (game time running far ahead of real time, as headless play does):
        // the oldest play makes way, since a new effect matters more than the tail of an old one.
        int oldest = 0;
        for (int ch = 1; ch < channels; ++ch) {
            if (state.channelSerial[static_cast<std::size_t>(ch)] < state.channelSerial[static_cast<std::size_t>(oldest)]) {
                oldest = ch;
            }
        }
        if (!state.reportedFull) {
            state.reportedFull = true;
            Log::Info("Audio: all " + std::to_string(channels) + " channels are sounding; the oldest play makes way");
        }
        Mix_HaltChannel(oldest);
        return oldest;
    }
    const int grown = Mix_AllocateChannels(std::min(channels * 2, MaximumMixChannels));
    state.channelSerial.resize(static_cast<std::size_t>(grown), 0);
    return grown > channels ? channels : -1;
}

bool Owns(Voice voice) {
    const State& state = Device();
    return state.open && voice.channel >= 0 && voice.channel < static_cast<int>(state.channelSerial.size()) &&
           state.channelSerial[static_cast<std::size_t>(voice.channel)] == voice.serial;
}

void CloseAtExit() { Close(); }

} // namespace

bool Open() {
    State& state = Device();
    if (state.tried) return state.open;
    state.tried = true;
    if (!SdlSystem::Require(SdlSystem::Audio)) {
        // No driver could start at all; the dummy one always can.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (!SdlSystem::Require(SdlSystem::Audio)) {
            Log::Error("Audio: no sound device, sound effects are skipped");
            return false;
        }
    }
    if (Mix_OpenAudio(RequestedFrequency, AUDIO_S16SYS, RequestedChannels, ChunkSamples) != 0) {
        const std::string reason = Mix_GetError();
        // Without a sound card the effects still run through the whole mixer, unheard.
        const char* driver = SDL_GetCurrentAudioDriver();
        const bool onDummy = driver && std::string_view(driver) == "dummy";
        if (onDummy || SDL_AudioInit("dummy") != 0 ||
            Mix_OpenAudio(RequestedFrequency, AUDIO_S16SYS, RequestedChannels, ChunkSamples) != 0) {
            Log::Error("Audio: cannot open the sound device, sound effects are skipped: " + reason);
            return false;
        }
        Log::Info("Audio: no sound device (" + reason + "), playing on the silent driver");
    }
    int channels = 0;
    Mix_QuerySpec(&state.frequency, &state.format, &channels);
    state.outputChannels = channels;
    state.channelSerial.assign(static_cast<std::size_t>(Mix_AllocateChannels(InitialMixChannels)), 0);
    state.open = true;
    // Registered after SDL's own exit hook, so it runs first: the mixer closes before SDL quits.
    if (!state.exitHookInstalled) {
        state.exitHookInstalled = true;
        std::atexit(CloseAtExit);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info("Audio: " + std::to_string(state.frequency) + " Hz, " + std::to_string(channels) + " channel(s), driver " +
              (driver ? driver : "unknown"));
    return true;
}

bool IsOpen() { return Device().open; }

int Frequency() { return Device().open ? Device().frequency : 0; }

int ChannelCount() { return static_cast<int>(Device().channelSerial.size()); }

Voice Play(const AudioClipRef& clip, float volume) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return {};
    if (!Open()) return {};
    Mix_Chunk* chunk = ConversionOf(clip);
    if (!chunk) return {};
    const int channel = FreeChannel();
    if (channel < 0) {
        Log::Error("Audio: no mixer channel could be allocated, \"" + clip->name + "\" is skipped");
        return {};
    }
    // The volume goes on before the play so the first samples already have it.
    Mix_Volume(channel, ToMixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        Log::Error("Audio: cannot play \"" + clip->name + "\": " + Mix_GetError());
        return {};
    }
    if (g_paused) Mix_Pause(channel);
    State& state = Device();
    Voice voice{channel, state.nextSerial++};
    state.channelSerial[static_cast<std::size_t>(channel)] = voice.serial;
    return voice;
}

bool IsPlaying(Voice voice) { return Owns(voice) && Mix_Playing(voice.channel) != 0; }

void SetVolume(Voice voice, float volume) {
    if (IsPlaying(voice)) Mix_Volume(voice.channel, ToMixVolume(volume));
}

float Volume(Voice voice) {
    if (!IsPlaying(voice)) return -1.0f;
    return static_cast<float>(Mix_Volume(voice.channel, -1)) / MIX_MAX_VOLUME;
}

void Stop(Voice voice) {
    if (IsPlaying(voice)) Mix_HaltChannel(voice.channel);
}

int PlayingCount() { return Device().open ? Mix_Playing(-1) : 0; }

void SetPaused(bool paused) {
    g_paused = paused;
    if (!Device().open) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

bool IsPaused() { return g_paused; }

void AttachTo(Engine& engine) {
    engine.AddPauseListener([](bool paused) { SetPaused(paused); });
}

void Close() {
    State& state = Device();
    if (state.open) {
        Mix_HaltChannel(-1);
        for (auto& [clip, conversion] : state.conversions) FreeConversion(conversion);
        state.conversions.clear();
        Mix_CloseAudio();
    }
    state.open = false;
    state.tried = false;
    state.channelSerial.clear();
    state.frequency = 0;
}

} // namespace engine::AudioDevice
