/*
 * Passes the component's enabling, disabling and shape changes on to its engine's physics world,
 * if there is one.
 */
#include "platform/physics/Collider2D.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace engine {

void Collider2D::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) world->Add(*this);
}

void Collider2D::OnDisable() {
    // OnDestroy comes through here too; a collider already out stops at this check.
    if (!InWorld()) return;
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) world->Remove(*this);
}

void Collider2D::OnDestroy() { OnDisable(); }

void Collider2D::Refresh() {
    if (!InWorld()) return;
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) world->Refresh(*this);
}

} // namespace engine
