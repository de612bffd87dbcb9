#pragma once
#include "platform/physics/Collider2D.h"
#include "platform/runtime/Transform.h"

#include <box2d/box2d.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// One collider in the world: its body, its fixtures, and what its shape was last built from.
// Ids are never reused, so a notice recorded for a collider that left and re-entered the world
// is recognised as stale.
struct ColliderEntry {
    uint32_t id = 0;
    Collider2D* collider = nullptr;
    const Transform* transform = nullptr; // the collider's object's
    b2Body* body = nullptr;
    std::vector<b2Fixture*> fixtures;
    bool moving = false;
    bool trigger = false;
    bool shapeValid = true;  // false once a bad shape has been logged, so the log is not flooded
    std::size_t index = 0;   // position in the world's static or moving list

    // Moving: world rotation and scale the shape was built with, and this frame's destination.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    b2Vec2 target{0.0f, 0.0f};
};

inline ColliderEntry* EntryOf(b2Fixture* fixture) {
    return reinterpret_cast<ColliderEntry*>(fixture->GetUserData().pointer);
}

} // namespace engine
