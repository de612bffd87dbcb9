#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class PhysicsWorld;

// A 2D collider on its object. The object's tag is the collider's tag in contact notices.
// Disabling the component takes the collider out of the world: it then reports nothing.
// Objects with a Rigidbody2D move with their transform every frame and are swept so that they
// cannot pass through a thin outline; all other colliders are static where their object stands.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    glm::vec2 offset{0.0f};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Changing the shape after the collider entered the world takes effect when this is called.
    void Refresh();

protected:
    friend class PhysicsWorld;
    void* fixtureHandle_ = nullptr; // owned by PhysicsWorld
};

class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
public:
    glm::vec2 size{1.0f, 1.0f};
};

// An outline of connected segments (a road edge). With `loop` the last point joins the first.
class ChainCollider2D final : public Collider2D {
public:
    std::vector<glm::vec2> points;
    bool loop = false;
};

// Marks an object as moving: its colliders follow the transform each frame.
class Rigidbody2D final : public Component {};

} // namespace engine
