/*
 * Turns a list of coloured meshes into a picture in one of two ways: Build makes a child sprite
 * object per piece, while Bake merges the pieces into a single mesh with a colour per vertex. Both
 * leave the list unchanged, so one art can be used repeatedly.
 */
#include "scenes/SpriteArt.h"

#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

namespace velkar {

engine::SpriteRenderer* AddSpriteChild(engine::GameObject& parent, const std::string& name, engine::Mesh mesh,
                                       glm::vec4 color, int sortingOrder, glm::vec3 localPosition) {
    return AddSpriteChild(parent, name, engine::Shapes::Share(std::move(mesh)), color, sortingOrder, localPosition);
}

engine::SpriteRenderer* AddSpriteChild(engine::GameObject& parent, const std::string& name, engine::MeshRef mesh,
                                       glm::vec4 color, int sortingOrder, glm::vec3 localPosition) {
    engine::GameObject* child = parent.engine().CreateObject(name);
    child->transform().SetParent(&parent.transform(), false);
    // Set after parenting, so the position is relative to the parent.
    child->transform().localPosition = localPosition;
    auto* renderer = child->AddComponent<engine::SpriteRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->color = color;
    renderer->sortingOrder = sortingOrder;
    return renderer;
}

void SpriteArt::Build(engine::GameObject& parent, int sortingOrder, float z) const {
    int order = sortingOrder;
    for (const SpritePiece& piece : pieces) {
        // Passing the const piece's mesh copies it, so children of separate builds share no mesh.
        // From sortingOrder 5, three pieces get 5, 6 and 7.
        engine::SpriteRenderer* r =
            AddSpriteChild(parent, "Art", piece.mesh, piece.color, order++, {piece.offset.x, piece.offset.y, z});
        r->transform().localRotation = engine::Rotation::AboutZ(piece.rotationDegrees);
    }
}

BallSpriteRef SpriteArt::Bake(float extent) const {
    auto sprite = std::make_shared<BallSprite>();
    for (const SpritePiece& piece : pieces) {
        // Each piece's indices count from its own first vertex, so they are shifted by the
        // vertices already merged: after a piece of 4, index 0 becomes 4.
        const auto base = static_cast<uint32_t>(sprite->unitVertices.size());
        const engine::Mesh placed = engine::Shapes::Transform(piece.mesh, piece.offset, piece.rotationDegrees);
        for (const glm::vec2& p : placed.vertices) {
            // The origin lands at (0.5, 0.5) and y flips: with extent 2, (1, 1) becomes (1, 0).
            // Nothing is clamped, so x = 1.5 would land at 1.25; extent must be non-zero and span
            // the picture about its origin.
            sprite->unitVertices.push_back({0.5f + p.x / extent, 0.5f - p.y / extent});
            sprite->vertexColors.push_back(piece.color);
        }
        for (uint32_t index : placed.indices) sprite->indices.push_back(base + index);
    }
    return sprite;
}

} // namespace velkar
