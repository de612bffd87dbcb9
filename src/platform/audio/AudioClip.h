#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A short sound held in memory as 16-bit signed mono samples at `sampleRate`.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;
    float Seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

} // namespace engine
