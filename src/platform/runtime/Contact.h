#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Collider2D;

struct ContactPoint {
    glm::vec2 point{0.0f};
    glm::vec2 normal{0.0f}; // points from the other collider towards the receiver
};

// What a component learns when one of its object's colliders begins to touch another.
struct Contact {
    std::string otherTag;
    GameObject* other = nullptr;          // valid for the duration of the notice
    Collider2D* otherCollider = nullptr;
    Collider2D* ownCollider = nullptr;
    std::vector<ContactPoint> points;     // empty when a trigger is involved
    bool isTrigger = false;
};

} // namespace engine
