#include "platform/render/DrawListBuilder.h"

#include "platform/render/Camera.h"
#include "platform/render/ParticleSprites.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::DrawListBuilder {
namespace {

glm::mat4 LocalMatrix(const Transform& transform) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), transform.localPosition.value()) *
                            glm::mat4_cast(transform.localRotation.value());
    return glm::scale(local, transform.localScale.value());
}

// What the builds have worked out per transform, by the transform's object slot. Within one build
// a parent shared by many sprites has its active state found once. Across builds a world matrix is
// kept until its transform or an ancestor marks itself moved; one that did is worked out from its
// parent's matrix as in WorldMatrix, so the results are the same bits as working everything out
// afresh.
class BuildMemo {
public:
    void Begin() {
        reading_ = PlacementClock::Read();
        if (++stamp_ == 0) {
            std::fill(entries_.begin(), entries_.end(), Entry{});
            stamp_ = 1;
        }
    }

    const glm::mat4& World(const Transform& t) { return Place(t).matrix; }

    bool Active(const GameObject& object) {
        const Transform& t = object.transform();
        Entry& e = At(t);
        if (e.activeStamp == stamp_) return e.active;
        const bool active = object.activeSelf() && (!t.parent() || Active(t.parent()->gameObject()));
        Entry& filled = At(t); // the parent's look-up may have grown the table
        filled.active = active;
        filled.activeStamp = stamp_;
        return active;
    }

private:
    struct Entry {
        glm::mat4 matrix{1.0f};
        uint64_t reading = 0;    // the clock when the matrix was worked out
        uint32_t generation = 0; // tells this transform from an earlier occupant of the slot
        bool known = false;
        uint32_t activeStamp = 0;
        bool active = false;
    };

    Entry& Place(const Transform& t) {
        {
            Entry& e = At(t);
            if (e.known && e.generation == t.SlotGeneration() && !PlacementClock::MovedSince(t, e.reading)) return e;
        }
        glm::mat4 parentMatrix{1.0f};
        if (const Transform* p = t.parent()) parentMatrix = Place(*p).matrix;
        Entry& e = At(t); // the parent's look-up may have grown the table
        const glm::mat4 local = LocalMatrix(t);
        e.matrix = t.parent() ? parentMatrix * local : local;
        e.reading = reading_;
        e.generation = t.SlotGeneration();
        e.known = true;
        return e;
    }

    Entry& At(const Transform& t) {
        const uint32_t slot = t.SlotIndex();
        if (slot >= entries_.size()) entries_.resize(static_cast<std::size_t>(slot) + 1);
        return entries_[slot];
    }

    std::vector<Entry> entries_;
    uint32_t stamp_ = 0;
    uint64_t reading_ = 0;
};

BuildMemo& Memo() {
    thread_local BuildMemo memo;
    return memo;
}

// Every sprite and every set of pieces of the engine, each in the order of a walk over its objects
// and their components, kept until an object or a component comes or goes. Whether each one draws
// is decided at every build.
struct SpriteList {
    uint64_t version = 0;
    std::vector<std::pair<const GameObject*, const SpriteRenderer*>> sprites;
    std::vector<std::pair<const GameObject*, const ParticleSprites*>> particles;

    void Follow(const Engine& engine) {
        if (version == engine.StructureVersion()) return;
        version = engine.StructureVersion();
        sprites.clear();
        particles.clear();
        for (const auto& object : engine.Objects()) {
            for (const auto& component : object->components()) {
                if (const auto* sprite = component->As<SpriteRenderer>()) sprites.emplace_back(object.get(), sprite);
                if (const auto* pieces = component->As<ParticleSprites>()) particles.emplace_back(object.get(), pieces);
            }
        }
    }
};

SpriteList& Sprites() {
    thread_local SpriteList list;
    return list;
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
    SpriteList& sprites = Sprites();
    sprites.Follow(engine);
    for (const auto& [object, sprite] : sprites.sprites) {
        if (!sprite->mesh || !sprite->enabled() || sprite->IsDestroyed()) continue;
        if (object->IsDestroyed() || !memo.Active(*object)) continue;
        const glm::mat4& model = memo.World(object->transform());
        const glm::vec4 color = sprite->material ? sprite->color * sprite->material->color : sprite->color;
        // Built in place: copying in a finished item stalls on reading back its just-written fields.
        list.world.emplace_back(sprite->mesh.get(), model, color, model[3].z, sprite->sortingOrder);
    }
    for (const auto& [object, pieces] : sprites.particles) {
        if (!pieces->enabled() || pieces->IsDestroyed() || object->IsDestroyed() || !memo.Active(*object)) continue;
        pieces->AppendItems(memo.World(object->transform()), list.world);
    }
}

} // namespace engine::DrawListBuilder
