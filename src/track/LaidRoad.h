#pragma once
#include "track/RoadOutline.h"

#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <vector>

namespace velkar {

class TrackModule;

// The ground of the modules laid so far, in world coordinates, for telling whether a point is on
// the road. A module counts from the moment it is recorded until it is destroyed.
class LaidRoad {
public:
    // Forgets every module: a new track is about to be laid.
    void Clear();
    // Records a module where it stands now (laid modules never move). Modules without an outline
    // are passed over; modules destroyed since the last call are forgotten.
    void Add(TrackModule& module);
    // True when at least one recorded module still stands and `point` lies outside all of them.
    // Looks first at the module the last point was found on; allocates nothing.
    bool IsOffRoad(glm::vec2 point) const;
    // Recorded modules still standing.
    std::size_t Count() const;

private:
    struct Piece {
        engine::Ref<TrackModule> module;
        RoadOutline ground;
    };
    static bool Standing(const Piece& piece);

    std::vector<Piece> pieces_;
    mutable std::size_t lastFound_ = 0;
};

} // namespace velkar
