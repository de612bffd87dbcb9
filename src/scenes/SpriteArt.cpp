#include "scenes/SpriteArt.h"

#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <cmath>

namespace velkar {

engine::SpriteRenderer* AddSpriteChild(engine::GameObject& parent, const std::string& name, engine::Mesh mesh,
                                       glm::vec4 color, int sortingOrder, glm::vec3 localPosition) {
    engine::GameObject* child = parent.engine().CreateObject(name);
    child->transform().SetParent(&parent.transform(), false);
    child->transform().localPosition = localPosition;
    auto* renderer = child->AddComponent<engine::SpriteRenderer>();
    renderer->mesh = std::make_shared<const engine::Mesh>(std::move(mesh));
    renderer->color = color;
    renderer->sortingOrder = sortingOrder;
    return renderer;
}

void SpriteArt::Build(engine::GameObject& parent, int sortingOrder, float z) const {
    int order = sortingOrder;
    for (const SpritePiece& piece : pieces) {
        engine::SpriteRenderer* r =
            AddSpriteChild(parent, "Art", piece.mesh, piece.color, order++, {piece.offset.x, piece.offset.y, z});
        r->transform().localRotation = engine::Rotation::AboutZ(piece.rotationDegrees);
    }
}

BallSpriteRef SpriteArt::Bake(float extent) const {
    auto sprite = std::make_shared<BallSprite>();
    for (const SpritePiece& piece : pieces) {
        const auto base = static_cast<uint32_t>(sprite->unitVertices.size());
        const float c = std::cos(glm::radians(piece.rotationDegrees));
        const float s = std::sin(glm::radians(piece.rotationDegrees));
        for (const glm::vec2& v : piece.mesh.vertices) {
            const glm::vec2 p{v.x * c - v.y * s + piece.offset.x, v.x * s + v.y * c + piece.offset.y};
            sprite->unitVertices.push_back({0.5f + p.x / extent, 0.5f - p.y / extent});
            sprite->vertexColors.push_back(piece.color);
        }
        for (uint32_t index : piece.mesh.indices) sprite->indices.push_back(base + index);
    }
    return sprite;
}

} // namespace velkar
