/*
 * Enabling and disabling send the physics world the same call, which names only the object; in an
 * engine without a world both do nothing.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/GameObject.h"

namespace engine {

void Rigidbody2D::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) world->RigidbodyChanged(gameObject());
}

void Rigidbody2D::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(gameObject().engine())) world->RigidbodyChanged(gameObject());
}

} // namespace engine
