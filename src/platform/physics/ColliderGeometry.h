#pragma once
#include "platform/physics/ColliderEntry.h"

#include <box2d/box2d.h>
#include <string>
#include <vector>

namespace engine {

// A collider's shape in the frame of a body that stands at `origin` without rotation. It is
// built from the object's full world transform, so rotation, scale and mirroring are all in it.
struct ColliderGeometry {
    enum class Kind { None, Circle, Polygon, Edges };
    Kind kind = Kind::None;
    b2Vec2 center{0.0f, 0.0f};
    float radius = 0.0f;
    // Polygon: the corners. Edges: the two ends of each segment, one pair after the other.
    std::vector<b2Vec2> points;
    // Why the kind is None, for the log.
    std::string problem;
};

ColliderGeometry BuildGeometry(const Collider2D& collider, const b2Vec2& origin);

// Makes the entry's fixtures match the geometry: shapes are rewritten in place when kind and
// count are unchanged (so touching contacts survive), otherwise the fixtures are made anew.
// The caller then moves the body (SetTransform) so that the broad phase sees the new shape.
void ApplyGeometry(ColliderEntry& entry, const ColliderGeometry& geometry);

} // namespace engine
