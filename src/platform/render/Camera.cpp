/*
 * Walks the current engine's objects and their components in order and returns the first active,
 * enabled camera, or null when there is no engine or no such camera.
 */
#include "platform/render/Camera.h"

#include "platform/runtime/Engine.h"

namespace engine {

Camera* Camera::Main() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (const auto& object : engine->Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components()) {
            auto* camera = component->As<Camera>();
            if (camera && camera->isActiveAndEnabled()) return camera;
        }
    }
    return nullptr;
}

} // namespace engine
