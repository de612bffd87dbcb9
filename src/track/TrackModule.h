#pragma once
#include "track/RoadOutline.h"

#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <atomic>
#include <cstdint>
#include <vector>

namespace velkar {

// A piece of road as drawn in its template: entered at its origin heading +y.
class TrackModule final : public engine::Component {
public:
    TrackModule() { made_.fetch_add(1, std::memory_order_relaxed); }
    // How many modules were ever made, in any engine: whoever keeps a list of the objects that
    // carry one need look for new ones only when this has grown.
    static uint64_t MadeCount() { return made_.load(std::memory_order_relaxed); }

    enum class ModuleDirection : int { Straight = 0, Left = 1, Right = 2 };

    ModuleDirection Direction = ModuleDirection::Straight;
    float EndX = 0.0f;
    float EndY = 0.0f;
    std::vector<glm::vec2> GemPositions = std::vector<glm::vec2>(10, glm::vec2(0.0f));
    bool IsRotated = false;

    // The road's centre line in the module's own coordinates, entry to exit (the autopilot follows it).
    std::vector<glm::vec2> CenterLine;
    // The ground between the module's left and right edge, in its own coordinates; empty when the
    // module has no edges. A ball outside the ground of every laid module is off the road.
    RoadOutline Outline;

private:
    static inline std::atomic<uint64_t> made_{0};
};

} // namespace velkar
