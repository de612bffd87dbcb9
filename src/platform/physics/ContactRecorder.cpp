#include "platform/physics/ContactRecorder.h"

#include <utility>

namespace engine {
namespace {
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}
} // namespace

void ContactRecorder::BeginContact(b2Contact* contact) {
    ColliderEntry* a = EntryOf(contact->GetFixtureA());
    ColliderEntry* b = EntryOf(contact->GetFixtureB());
    if (!a || !b) return;
    if (++touching_[PairKey(a->id, b->id)] != 1) return;
    PendingContact& p = pending.emplace_back();
    p.idA = a->id;
    p.idB = b->id;
    p.a = a->collider;
    p.b = b->collider;
    p.trigger = a->trigger || b->trigger;
    if (p.trigger) return;
    // Taken now: at a swept hit this is the place of impact, which the step then moves past.
    b2WorldManifold world;
    contact->GetWorldManifold(&world);
    p.pointCount = contact->GetManifold()->pointCount;
    for (int i = 0; i < p.pointCount; ++i) p.points[i] = world.points[i];
    p.normal = world.normal;
}

void ContactRecorder::EndContact(b2Contact* contact) {
    ColliderEntry* a = EntryOf(contact->GetFixtureA());
    ColliderEntry* b = EntryOf(contact->GetFixtureB());
    if (!a || !b) return;
    auto it = touching_.find(PairKey(a->id, b->id));
    if (it == touching_.end()) return;
    if (--it->second <= 0) touching_.erase(it);
}

void ContactRecorder::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
    // Triggers are solid fixtures to Box2D so that its swept (time of impact) pass finds them;
    // a disabled contact is reported but never pushes, and the sweep carries on through it.
    ColliderEntry* a = EntryOf(contact->GetFixtureA());
    ColliderEntry* b = EntryOf(contact->GetFixtureB());
    if ((a && a->trigger) || (b && b->trigger)) contact->SetEnabled(false);
}

} // namespace engine
