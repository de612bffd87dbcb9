#include "platform/ui/TextMesh.h"

#include "platform/render/DrawListBuilder.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// What is nearer than this to the camera is not drawn, as for the world's meshes.
constexpr float NearPlane = 0.01f;

// The camera's perspective onto a canvas, as the back ends paint the world into it.
struct CanvasProjection {
    glm::mat3 toView;
    glm::vec3 eye;
    glm::vec2 centre;
    float focal;

    CanvasProjection(const CameraView& camera, glm::vec2 canvasSize) {
        const glm::quat rotation = glm::length(camera.rotation) > 1e-6f ? glm::normalize(camera.rotation)
                                                                        : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        toView = glm::mat3_cast(glm::conjugate(rotation));
        eye = camera.position;
        const float fov =
            std::clamp(std::isnan(camera.verticalFovDegrees) ? 60.0f : camera.verticalFovDegrees, 1.0f, 179.0f);
        centre = canvasSize * 0.5f;
        focal = canvasSize.y * 0.5f / std::tan(glm::radians(fov) * 0.5f);
    }
    // The canvas point of a world point; false behind the camera.
    bool ToCanvas(glm::vec3 world, glm::vec2& point) const {
        const glm::vec3 p = toView * (world - eye);
        if (!(p.z > NearPlane)) return false;
        point = centre + glm::vec2(p.x, -p.y) * (focal / p.z);
        return true;
    }
};

// Every TextMesh of the engine, kept until an object or a component comes or goes.
struct TextMeshList {
    uint64_t version = ~uint64_t{0};
    const Engine* engine = nullptr;
    std::vector<const TextMesh*> texts;

    void Follow(const Engine& e) {
        if (engine == &e && version == e.StructureVersion()) return;
        engine = &e;
        version = e.StructureVersion();
        texts.clear();
        for (const auto& object : e.Objects()) {
            for (const auto& component : object->components()) {
                if (const auto* text = component->As<TextMesh>()) texts.push_back(text);
            }
        }
    }
};

} // namespace

void TextMesh::AppendAll(Engine& engine, DrawList& list) {
    thread_local TextMeshList all;
    all.Follow(engine);
    if (all.texts.empty()) return;
    const CanvasProjection projection(list.camera, Canvas::PrimarySize(engine));
    for (const TextMesh* mesh : all.texts) {
        if (mesh->IsDestroyed() || !mesh->isActiveAndEnabled() || mesh->text.empty() || mesh->color.a <= 0.0f) continue;
        const glm::mat4 model = DrawListBuilder::WorldMatrix(mesh->transform());
        const glm::vec3 anchor(model[3]);
        glm::vec2 centre, right, up;
        if (!projection.ToCanvas(anchor, centre) || !projection.ToCanvas(anchor + glm::vec3(model[0]), right) ||
            !projection.ToCanvas(anchor + glm::vec3(model[1]), up)) {
            continue;
        }
        const float lineHeight = mesh->characterSize * glm::length(up - centre);
        if (!(lineHeight > 0.0f)) continue;
        const glm::vec2 across = right - centre;
        ScreenItem item;
        item.kind = ScreenItem::Kind::Text;
        item.text = mesh->text;
        item.fontSize = lineHeight;
        item.color = mesh->color;
        item.align = mesh->alignment;
        item.bold = mesh->bold;
        item.font = mesh->font;
        // A rectangle of no size at the anchor: the back end centres the text on it, or starts or
        // ends it there by the alignment, and turns it about it.
        item.position = centre;
        item.size = glm::vec2(0.0f);
        // Canvas y grows downwards; the angle turns from +x towards the screen's up.
        item.rotationDegrees = glm::degrees(std::atan2(-across.y, across.x));
        list.screen.push_back(std::move(item));
    }
}

} // namespace engine
