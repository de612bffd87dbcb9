#pragma once
#include "platform/audio/AudioClip.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace audiotest {

// Tests play through SDL's dummy driver unless the caller already chose a driver.
inline void UseDummyDriverIfUnset() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

inline engine::AudioClipRef Beep(std::string name, float seconds, int sampleRate = 44100) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    const auto count = static_cast<std::size_t>(seconds * static_cast<float>(sampleRate));
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        clip->samples[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * 440.0 * static_cast<double>(i) / sampleRate));
    }
    return clip;
}

// Waits (in real time: the device plays in real time) until `done` holds, at most `seconds`.
inline bool WaitFor(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace audiotest
