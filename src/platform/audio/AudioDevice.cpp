#include "platform/audio/AudioDevice.h"

#include "platform/log/Log.h"
#include "platform/render/SdlSystem.h"
#include "platform/runtime/Engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
    bool enabled = true;
    bool tried = false;
    bool open = false;
    bool exitHookInstalled = false;
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    std::vector<uint64_t> channelSerial; // serial of the play last started on each channel
    std::vector<int> freeChannels;       // lowest last, so plays fill the low channels first
    uint64_t nextSerial = 1;
    bool reportedFull = false;
    std::unordered_map<const AudioClip*, Conversion> conversions;

    // Written by the mixer's finished callback, which may run on the audio thread: the serial of
    // the play sounding on each channel (0 once it ended), and the channels ended since the main
    // thread last took them back. Each channel is listed at most once, so `finished` never grows
    // past its reserve there.
    std::array<std::atomic<uint64_t>, MaximumMixChannels> sounding{};
    std::mutex finishedMutex;
    std::vector<int> finished;
    std::vector<int> taken; // swapped with `finished`, so neither allocates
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

void SDLCALL ChannelFinished(int channel) {
    State& state = Device();
    if (channel < 0 || channel >= MaximumMixChannels) return;
    if (state.sounding[static_cast<std::size_t>(channel)].exchange(0) == 0) return;
    const std::lock_guard<std::mutex> lock(state.finishedMutex);
    state.finished.push_back(channel);
}

// Hands the channels the mixer finished with back to the free list.
void TakeBackFinished() {
    State& state = Device();
    {
        const std::lock_guard<std::mutex> lock(state.finishedMutex);
        if (state.finished.empty()) return;
        state.taken.swap(state.finished);
    }
    state.freeChannels.insert(state.freeChannels.end(), state.taken.begin(), state.taken.end());
    state.taken.clear();
}

bool ChunkIsPlaying(const Mix_Chunk* chunk) {
    const State& state = Device();
    const int channels = static_cast<int>(state.channelSerial.size());
    for (int ch = 0; ch < channels; ++ch) {
        if (state.sounding[static_cast<std::size_t>(ch)].load() != 0 && Mix_GetChunk(ch) == chunk) return true;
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

void AddChannels(int from, int to) {
    State& state = Device();
    state.channelSerial.resize(static_cast<std::size_t>(to), 0);
    for (int ch = to - 1; ch >= from; --ch) state.freeChannels.push_back(ch);
}

int FreeChannel() {
    State& state = Device();
    TakeBackFinished();
    if (state.freeChannels.empty()) {
        const int channels = static_cast<int>(state.channelSerial.size());
        if (channels >= MaximumMixChannels) {
            // Every channel sounds (many sources each at their cap): the oldest play makes way,
            // since a new effect matters more than the tail of an old one.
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
            Mix_HaltChannel(oldest); // reports it finished before returning
            TakeBackFinished();
        } else {
            const int grown = Mix_AllocateChannels(std::min(channels * 2, MaximumMixChannels));
            if (grown > channels) AddChannels(channels, grown);
        }
    }
    if (state.freeChannels.empty()) return -1;
    const int channel = state.freeChannels.back();
    state.freeChannels.pop_back();
    return channel;
}

bool Sounding(Voice voice) {
    const State& state = Device();
    return state.open && voice.channel >= 0 && voice.channel < static_cast<int>(state.channelSerial.size()) &&
           state.sounding[static_cast<std::size_t>(voice.channel)].load() == voice.serial;
}

void CloseAtExit() { Close(); }

} // namespace

void SetEnabled(bool enabled) {
    State& state = Device();
    if (!enabled) Close();
    if (enabled && !state.enabled) state.tried = false;
    state.enabled = enabled;
}

bool Open() {
    State& state = Device();
    if (state.tried) return state.open;
    state.tried = true;
    if (!state.enabled) {
        Log::Info("Audio: no sound device is opened; sound effects run unheard");
        return false;
    }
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
    state.channelSerial.clear();
    state.freeChannels.clear();
    state.finished.clear();
    state.finished.reserve(MaximumMixChannels);
    state.taken.reserve(MaximumMixChannels);
    for (auto& serial : state.sounding) serial.store(0);
    AddChannels(0, Mix_AllocateChannels(InitialMixChannels));
    state.freeChannels.reserve(MaximumMixChannels);
    Mix_ChannelFinished(ChannelFinished);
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
    State& state = Device();
    const Voice voice{channel, state.nextSerial++};
    state.channelSerial[static_cast<std::size_t>(channel)] = voice.serial;
    // Marked sounding before it starts: a clip short enough to end at once is still reported.
    state.sounding[static_cast<std::size_t>(channel)].store(voice.serial);
    // The volume goes on before the play so the first samples already have it.
    Mix_Volume(channel, ToMixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        Log::Error("Audio: cannot play \"" + clip->name + "\": " + Mix_GetError());
        if (state.sounding[static_cast<std::size_t>(channel)].exchange(0) != 0) state.freeChannels.push_back(channel);
        return {};
    }
    if (g_paused) Mix_Pause(channel);
    return voice;
}

bool IsPlaying(Voice voice) { return Sounding(voice); }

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
        Mix_ChannelFinished(nullptr);
        for (auto& [clip, conversion] : state.conversions) FreeConversion(conversion);
        state.conversions.clear();
        Mix_CloseAudio();
    }
    state.open = false;
    state.tried = false;
    state.channelSerial.clear();
    state.freeChannels.clear();
    for (auto& serial : state.sounding) serial.store(0);
    {
        const std::lock_guard<std::mutex> lock(state.finishedMutex);
        state.finished.clear();
    }
    state.frequency = 0;
}

} // namespace engine::AudioDevice
