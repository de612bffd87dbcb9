#pragma once
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class PhysicsWorld;

// A 2D collider on its object. The object's tag is the collider's tag in contact notices.
// Disabling the component takes the collider out of the world: it then reports nothing.
// Objects with a Rigidbody2D move with their transform every frame and are swept so that they
// cannot pass through a thin outline; all other colliders are static where their object stands.
// The shape sits where the object's full world transform puts it: `offset` is in the object's
// local space, scale scales the shape and mirrored parents reflect it. Static colliders follow
// changes of their transform (or an ancestor's) by themselves, the next time physics steps.
class Collider2D : public Component {
public:
    // A trigger reports contacts but nothing is stopped by it; its notices carry no points.
    bool isTrigger = false;
    glm::vec2 offset{0.0f};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Changing the shape (radius, size, points, offset, isTrigger) after the collider entered the
    // world takes effect when this is called. Pairs already touching stay touching: no new notice.
    void Refresh();

    // In a physics world now (enabled, active, and the engine has a world).
    bool InWorld() const { return fixtureHandle_ != nullptr; }

protected:
    friend class PhysicsWorld;
    void* fixtureHandle_ = nullptr; // owned by PhysicsWorld
};

// Scaled by the larger of the object's absolute x and y world scale.
class CircleCollider2D final : public Collider2D {
public:
    float radius = 0.5f;
};

// Sides shorter than a hundredth of a unit are widened to that, so a closing gate that starts
// almost flat still has a body.
class BoxCollider2D final : public Collider2D {
public:
    glm::vec2 size{1.0f, 1.0f};
};

// An outline of connected segments (a road edge). With `loop` the last point joins the first.
// Segments have no thickness and collide from both sides; points closer together than half a
// hundredth of a unit are merged, and fewer than two distinct points make no outline (logged).
class ChainCollider2D final : public Collider2D {
public:
    std::vector<glm::vec2> points;
    bool loop = false;
};

} // namespace engine
