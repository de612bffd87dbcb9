#pragma once
#include "platform/runtime/Engine.h"

#include <memory>

namespace engine {

// The 2D physics world of one engine, stepped once per frame after every Update. Box2D's
// listener only records contact begins; the notices (OnContactBegin on every component of both
// objects) are delivered after the step, where components may destroy and instantiate freely.
class PhysicsWorld final : public FrameSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    static PhysicsWorld* Current();

    void AfterUpdate() override;
    void OnObjectFreed(GameObject& object) override;

    // Number of bodies currently in the world (tests and benchmarks).
    int BodyCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
