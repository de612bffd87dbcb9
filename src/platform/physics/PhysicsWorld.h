#pragma once
#include "platform/runtime/Engine.h"

#include <memory>

namespace engine {

class Collider2D;
class Rigidbody2D;

// The 2D physics world of one engine, stepped once per frame after every Update. Box2D's
// listener only records contact begins; the notices (OnContactBegin on every component of both
// objects) are delivered after the step, where components may destroy and instantiate freely.
//
// Notices: one per pair of colliders when they begin to touch (an outline touched at a corner of
// two segments is still one pair), none while they stay touching. Each enabled component of both
// objects gets it; an object destroyed or a collider disabled by an earlier notice of the same
// frame gets no further ones. For solid pairs `Contact::points` holds the world contact points,
// each with the unit normal pointing from the other collider towards the receiver (so a ball that
// hits a wall head-on gets the normal pointing back along its path); for pairs with a trigger the
// points are empty and `isTrigger` is set.
//
// Construct it with its engine (it registers itself and adopts the colliders already enabled) and
// destroy it before the engine; the colliders left behind simply leave the world.
class PhysicsWorld final : public FrameSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the current engine, or null.
    static PhysicsWorld* Current();
    // The world of that engine, or null.
    static PhysicsWorld* Of(const Engine& engine);

    // Follows moved transforms, sweeps the moving colliders over the frame's game time, steps,
    // then delivers the notices. The engine calls it; with a zero frame time moving colliders jump.
    void AfterUpdate() override;
    void OnObjectFreed(GameObject& object) override;

    // Number of bodies currently in the world (tests and benchmarks).
    int BodyCount() const;
    // Number of collider pairs touching now.
    int TouchingPairCount() const;

    struct Impl;

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    void Add(Collider2D& collider);
    void Remove(Collider2D& collider);
    void Refresh(Collider2D& collider);
    // A Rigidbody2D on `object` came or went: its colliders and its descendants' change kind.
    void RigidbodyChanged(GameObject& object);

    std::unique_ptr<Impl> impl_;
};

} // namespace engine
