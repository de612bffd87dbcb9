#include "platform/physics/PhysicsWorld.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/ColliderEntry.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/ContactRecorder.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/GameObject.h"

#include <box2d/box2d.h>
#include <cmath>
#include <utility>

namespace engine {
namespace {

std::vector<std::pair<const Engine*, PhysicsWorld*>>& Worlds() {
    static std::vector<std::pair<const Engine*, PhysicsWorld*>> worlds;
    return worlds;
}

constexpr int VelocityIterations = 8;
// A moving body this close to where its object is counts as there (a hundred-thousandth of a unit).
constexpr float SnapToleranceSquared = 1e-10f;
constexpr int PositionIterations = 3;

b2Vec2 PlanePoint(const glm::vec3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {0.0f, 0.0f};
    return {p.x, p.y};
}

bool OnMovingObject(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (auto* body = c->As<Rigidbody2D>(); body && body->isActiveAndEnabled()) return true;
        }
    }
    return false;
}

} // namespace

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e) : engine(e), world(b2Vec2(0.0f, 0.0f)) { world.SetContactListener(&recorder); }

    Engine& engine;
    b2World world;
    ContactRecorder recorder;
    std::vector<std::unique_ptr<ColliderEntry>> statics;
    // When each static collider's shape was built, by the entry's index, so the check every frame
    // asks only whether its transform has marked itself moved since.
    std::vector<PlacementRecord> staticPlacements;
    std::vector<std::unique_ptr<ColliderEntry>> movers;
    // PlacementClock::WatchedMoves when the statics' records were last looked at: the statics'
    // transforms are watched, so while it reads the same none of them has moved.
    uint64_t staticsCheckedAt = 0;
    uint32_t nextId = 1;

    std::vector<std::unique_ptr<ColliderEntry>>& ListOf(const ColliderEntry& e) { return e.moving ? movers : statics; }

    void Shape(ColliderEntry& e, const b2Vec2& origin) {
        const ColliderGeometry geometry = BuildGeometry(*e.collider, origin);
        const bool valid = geometry.kind != ColliderGeometry::Kind::None;
        if (!valid && e.shapeValid) Log::Error("Physics: " + geometry.problem + "; it collides with nothing");
        e.shapeValid = valid;
        ApplyGeometry(e, geometry);
    }

    void PlaceStatic(ColliderEntry& e) {
        const Transform& t = *e.transform;
        staticPlacements[e.index].Record(t);
        const b2Vec2 origin = PlanePoint(t.position());
        Shape(e, origin);
        e.body->SetTransform(origin, 0.0f);
    }

    void ShapeMoving(ColliderEntry& e) {
        const Transform& t = *e.transform;
        e.rotation = t.rotation();
        e.scale = t.lossyScale();
        Shape(e, PlanePoint(t.position()));
    }

    void Add(Collider2D& collider) {
        if (collider.fixtureHandle_ || collider.gameObject().IsDestroyed()) return;
        auto entry = std::make_unique<ColliderEntry>();
        ColliderEntry& e = *entry;
        e.id = nextId++;
        e.collider = &collider;
        e.transform = &collider.transform();
        e.moving = OnMovingObject(collider.gameObject());
        e.trigger = collider.isTrigger;
        const b2Vec2 origin = PlanePoint(collider.transform().position());
        b2BodyDef def;
        def.type = e.moving ? b2_dynamicBody : b2_staticBody;
        def.position = origin;
        def.fixedRotation = true;
        def.bullet = e.moving;
        def.allowSleep = false;
        e.body = world.CreateBody(&def);
        e.target = origin;
        auto& list = ListOf(e);
        e.index = list.size();
        list.push_back(std::move(entry));
        if (e.moving) {
            ShapeMoving(e);
        } else {
            // The body was made where the object is: only the shape is built, for placing it
            // again would walk every new fixture through the broad phase once more for nothing.
            e.transform->Watch();
            staticPlacements.emplace_back().Record(*e.transform);
            Shape(e, origin);
        }
        collider.fixtureHandle_ = &e;
    }

    void Remove(ColliderEntry& e) {
        // Destroying the body ends its touching contacts through the listener, so the pair counts
        // stay right.
        world.DestroyBody(e.body);
        if (Collider2D* c = e.collider) c->fixtureHandle_ = nullptr;
        if (!e.moving) e.transform->Unwatch();
        const bool moving = e.moving;
        auto& list = ListOf(e);
        const std::size_t index = e.index;
        if (index + 1 != list.size()) {
            list[index] = std::move(list.back());
            list[index]->index = index;
            if (!moving) staticPlacements[index] = std::move(staticPlacements.back());
        }
        list.pop_back(); // frees the entry
        if (!moving) staticPlacements.pop_back();
    }

    void Refresh(ColliderEntry& e) {
        e.trigger = e.collider->isTrigger;
        if (e.moving) {
            ShapeMoving(e);
        } else {
            PlaceStatic(e);
        }
    }

    void Sync(float dt) {
        // Laid statics almost never move: their records are read only after one of them has.
        const uint64_t watchedMoves = PlacementClock::WatchedMoves();
        if (watchedMoves != staticsCheckedAt) {
            staticsCheckedAt = watchedMoves;
            const std::size_t count = staticPlacements.size();
            const PlacementRecord* records = staticPlacements.data();
            for (std::size_t i = 0; i < count; ++i) {
                if (records[i].Changed()) PlaceStatic(*statics[i]); // keeps both lists where they are
            }
        }
        for (auto& entry : movers) {
            ColliderEntry& e = *entry;
            const Transform& t = *e.transform;
            if (t.rotation() != e.rotation || t.lossyScale() != e.scale) ShapeMoving(e);
            e.target = PlanePoint(t.position());
            const b2Vec2 move = e.target - e.body->GetPosition();
            // Box2D caps a step's travel at b2_maxTranslation; anything longer is a jump, not a roll.
            if (dt > 0.0f && move.LengthSquared() <= b2_maxTranslationSquared) {
                e.body->SetLinearVelocity((1.0f / dt) * move);
            } else {
                e.body->SetTransform(e.target, 0.0f);
                e.body->SetLinearVelocity({0.0f, 0.0f});
            }
        }
    }

    void SnapMovers() {
        // The transform is the truth: wherever the solver left a body, it goes where its object is.
        // A body the step carried to its target, give or take rounding, is only stopped: placing
        // it again would move its shapes in the broad phase a second time for nothing.
        for (auto& e : movers) {
            if ((e->body->GetPosition() - e->target).LengthSquared() > SnapToleranceSquared) {
                e->body->SetTransform(e->target, 0.0f);
            }
            e->body->SetLinearVelocity({0.0f, 0.0f});
        }
    }

    static Collider2D* Live(const Ref<Collider2D>& ref, uint32_t id) {
        Collider2D* c = ref.get();
        if (!c || !c->fixtureHandle_ || static_cast<ColliderEntry*>(c->fixtureHandle_)->id != id) return nullptr;
        if (c->gameObject().IsDestroyed()) return nullptr;
        return c;
    }

    static void DeliverTo(Collider2D& receiver, Collider2D& other, const PendingContact& n, float normalSign) {
        Contact contact;
        contact.otherTag = other.gameObject().tag;
        contact.other = &other.gameObject();
        contact.otherCollider = &other;
        contact.ownCollider = &receiver;
        contact.isTrigger = n.trigger;
        if (!n.trigger) {
            const glm::vec2 normal{normalSign * n.normal.x, normalSign * n.normal.y};
            for (int i = 0; i < n.pointCount; ++i) contact.points.push_back({{n.points[i].x, n.points[i].y}, normal});
        }
        const Ref<GameObject> self = &receiver.gameObject();
        // By index: a notice may add components to the object.
        for (std::size_t i = 0;; ++i) {
            GameObject* object = self.get();
            if (!object || object->IsDestroyed() || i >= object->components().size()) break;
            Component* component = object->components()[i].get();
            // Disabled components hear of contacts too, as the ball needs: it decides by its own
            // enabled flag what a touch means. An inactive object has no collider in the world.
            if (!component->IsDestroyed()) component->OnContactBegin(contact);
        }
    }

    void Deliver() {
        std::vector<PendingContact> batch;
        batch.swap(recorder.pending);
        for (const PendingContact& n : batch) {
            Collider2D* a = Live(n.a, n.idA);
            Collider2D* b = Live(n.b, n.idB);
            if (!a || !b) continue;
            // Box2D's normal points from A to B; each receiver gets it pointing at itself.
            DeliverTo(*a, *b, n, -1.0f);
            Collider2D* otherSide = n.a.get();
            b = Live(n.b, n.idB);
            if (b && otherSide) DeliverTo(*b, *otherSide, n, 1.0f);
        }
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    for (const auto& [owner, world] : Worlds()) {
        if (owner == &engine) Log::Error("Physics: this engine already has a physics world; the new one stays empty");
    }
    Worlds().emplace_back(&engine, this);
    engine.AddSystem(this);
    // Colliders enabled before the world existed join it now.
    for (const auto& object : engine.Objects()) {
        if (object->IsDestroyed()) continue;
        for (const auto& c : object->components()) {
            if (auto* collider = c->As<Collider2D>(); collider && collider->isActiveAndEnabled()) {
                Add(*collider);
            }
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    impl_->engine.RemoveSystem(this);
    std::erase_if(Worlds(), [this](const auto& w) { return w.second == this; });
    for (auto* list : {&impl_->statics, &impl_->movers}) {
        for (auto& e : *list) {
            if (e->collider) e->collider->fixtureHandle_ = nullptr;
        }
    }
    for (auto& e : impl_->statics) e->transform->Unwatch();
}

PhysicsWorld* PhysicsWorld::Current() {
    const Engine* engine = Engine::CurrentOrNull();
    return engine ? Of(*engine) : nullptr;
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) {
    for (const auto& [owner, world] : Worlds()) {
        if (owner == &engine) return world;
    }
    return nullptr;
}

void PhysicsWorld::AfterUpdate() {
    const float dt = impl_->engine.DeltaTime();
    impl_->Sync(dt);
    impl_->world.Step(dt, VelocityIterations, PositionIterations);
    impl_->SnapMovers();
    impl_->Deliver();
}

void PhysicsWorld::OnObjectFreed(GameObject& object) {
    // Its colliders normally left when they were disabled just before; this catches any that did not.
    for (const auto& c : object.components()) {
        if (auto* collider = c->As<Collider2D>(); collider && collider->InWorld()) Remove(*collider);
    }
}

int PhysicsWorld::BodyCount() const { return impl_->world.GetBodyCount(); }

int PhysicsWorld::TouchingPairCount() const { return impl_->recorder.TouchingPairCount(); }

void PhysicsWorld::Add(Collider2D& collider) {
    if (Of(impl_->engine) != this) return;
    impl_->Add(collider);
}

void PhysicsWorld::Remove(Collider2D& collider) {
    if (collider.fixtureHandle_) impl_->Remove(*static_cast<ColliderEntry*>(collider.fixtureHandle_));
}

void PhysicsWorld::Refresh(Collider2D& collider) {
    if (collider.fixtureHandle_) impl_->Refresh(*static_cast<ColliderEntry*>(collider.fixtureHandle_));
}

void PhysicsWorld::RigidbodyChanged(GameObject& object) {
    if (object.IsDestroyed()) return;
    for (Collider2D* collider : object.GetComponentsInChildren<Collider2D>(true)) {
        if (!collider->InWorld()) continue;
        auto* entry = static_cast<ColliderEntry*>(collider->fixtureHandle_);
        if (entry->moving == OnMovingObject(collider->gameObject())) continue;
        Remove(*collider);
        Add(*collider);
    }
}

} // namespace engine
