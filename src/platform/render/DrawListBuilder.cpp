#include "platform/render/DrawListBuilder.h"

#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine::DrawListBuilder {

glm::mat4 WorldMatrix(const Transform& transform) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), transform.localPosition) * glm::mat4_cast(transform.localRotation);
    local = glm::scale(local, transform.localScale);
    return transform.parent() ? WorldMatrix(*transform.parent()) * local : local;
}

void BuildWorld(Engine& engine, DrawList& list) {
    list.world.clear();
    if (const Camera* camera = Camera::Main()) {
        list.clearColor = camera->backgroundColor;
        const Transform& t = camera->transform();
        list.camera.position = t.position();
        list.camera.rotation = t.rotation();
        list.camera.verticalFovDegrees = camera->verticalFovDegrees;
    } else {
        list.clearColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        list.camera = CameraView{};
    }
    for (const auto& object : engine.Objects()) {
        if (object->IsDestroyed() || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components()) {
            const auto* sprite = dynamic_cast<const SpriteRenderer*>(component.get());
            if (!sprite || !sprite->mesh || !sprite->isActiveAndEnabled()) continue;
            WorldItem& item = list.world.emplace_back();
            item.mesh = sprite->mesh.get();
            item.model = WorldMatrix(object->transform());
            item.color = sprite->material ? sprite->color * sprite->material->color : sprite->color;
            item.depth = item.model[3].z;
            item.sortingOrder = sprite->sortingOrder;
        }
    }
}

} // namespace engine::DrawListBuilder
