#include "platform/render/DrawListBuilder.h"

#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::DrawListBuilder {
namespace {

glm::mat4 LocalMatrix(const Transform& transform) {
    const glm::mat4 local =
        glm::translate(glm::mat4(1.0f), transform.localPosition) * glm::mat4_cast(transform.localRotation);
    return glm::scale(local, transform.localScale);
}

// What one build has already worked out per transform, by the transform's object slot: a parent
// shared by many sprites has its world matrix and active state found once, not once per child.
// The products are formed in the same order as WorldMatrix's, so the results are the same bits.
class BuildMemo {
public:
    void Begin() {
        if (++stamp_ == 0) {
            std::fill(entries_.begin(), entries_.end(), Entry{});
            stamp_ = 1;
        }
    }

    glm::mat4 World(const Transform& t) {
        Entry& e = At(t);
        if (e.matrixStamp == stamp_) return e.matrix;
        const glm::mat4 local = LocalMatrix(t);
        const glm::mat4 world = t.parent() ? World(*t.parent()) * local : local;
        Entry& filled = At(t); // the parent's look-up may have grown the table
        filled.matrix = world;
        filled.matrixStamp = stamp_;
        return world;
    }

    bool Active(const GameObject& object) {
        const Transform& t = object.transform();
        Entry& e = At(t);
        if (e.activeStamp == stamp_) return e.active;
        const bool active = object.activeSelf() && (!t.parent() || Active(t.parent()->gameObject()));
        Entry& filled = At(t);
        filled.active = active;
        filled.activeStamp = stamp_;
        return active;
    }

private:
    struct Entry {
        glm::mat4 matrix{1.0f};
        uint32_t matrixStamp = 0;
        uint32_t activeStamp = 0;
        bool active = false;
    };

    Entry& At(const Transform& t) {
        const uint32_t slot = t.SlotIndex();
        if (slot >= entries_.size()) entries_.resize(static_cast<std::size_t>(slot) + 1);
        return entries_[slot];
    }

    std::vector<Entry> entries_;
    uint32_t stamp_ = 0;
};

BuildMemo& Memo() {
    thread_local BuildMemo memo;
    return memo;
}

} // namespace

glm::mat4 WorldMatrix(const Transform& transform) {
    const glm::mat4 local = LocalMatrix(transform);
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
    BuildMemo& memo = Memo();
    memo.Begin();
    for (const auto& object : engine.Objects()) {
        if (object->IsDestroyed() || !memo.Active(*object)) continue;
        for (const auto& component : object->components()) {
            const auto* sprite = component->As<SpriteRenderer>();
            if (!sprite || !sprite->mesh || !sprite->enabled() || sprite->IsDestroyed()) continue;
            WorldItem& item = list.world.emplace_back();
            item.mesh = sprite->mesh.get();
            item.model = memo.World(object->transform());
            item.color = sprite->material ? sprite->color * sprite->material->color : sprite->color;
            item.depth = item.model[3].z;
            item.sortingOrder = sprite->sortingOrder;
        }
    }
}

} // namespace engine::DrawListBuilder
