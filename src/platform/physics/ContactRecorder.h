#pragma once
#include "platform/physics/ColliderEntry.h"

#include <box2d/box2d.h>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// A contact begin as Box2D reported it, kept until the step is over.
struct PendingContact {
    uint32_t idA = 0;
    uint32_t idB = 0;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
    bool trigger = false;
    int pointCount = 0;
    b2Vec2 points[b2_maxManifoldPoints];
    b2Vec2 normal{0.0f, 0.0f}; // from A towards B, as Box2D gives it
};

// Box2D's listener. It only records: it counts the touching fixture pairs of each collider pair
// (an outline is many fixtures) and queues one begin when a collider pair starts touching, and
// it turns off the response of contacts that involve a trigger.
class ContactRecorder final : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    std::vector<PendingContact> pending;
    int TouchingPairCount() const { return static_cast<int>(touching_.size()); }

private:
    std::unordered_map<uint64_t, int> touching_;
};

} // namespace engine
