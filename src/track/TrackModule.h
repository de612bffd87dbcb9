#pragma once
#include "track/RoadOutline.h"

#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <vector>

namespace velkar {

// A piece of road as drawn in its template: entered at its origin heading +y.
class TrackModule final : public engine::Component {
public:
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
};

} // namespace velkar
