#pragma once
#include "shop/BallAsset.h"

#include "platform/render/DrawList.h"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class SpriteRenderer;
} // namespace engine

namespace velkar {

// A picture made of coloured meshes, drawn as child sprites of an object and, for the shop,
// baked into one mesh in the unit square.
struct SpritePiece {
    engine::Mesh mesh;
    glm::vec4 color{1.0f};
    glm::vec2 offset{0.0f};
    float rotationDegrees = 0.0f;
};

struct SpriteArt {
    std::vector<SpritePiece> pieces;

    SpriteArt& Add(engine::Mesh mesh, glm::vec4 color, glm::vec2 offset = {}, float rotationDegrees = 0.0f) {
        pieces.push_back({std::move(mesh), color, offset, rotationDegrees});
        return *this;
    }
    // One child object per piece under `parent`, drawn in piece order from `sortingOrder` on.
    void Build(engine::GameObject& parent, int sortingOrder, float z = 0.0f) const;
    // The whole picture fitted into the unit square (y down), `extent` world units across.
    BallSpriteRef Bake(float extent) const;
};

// A child object of `parent` carrying one sprite: a mesh of its own, or one shared with others.
engine::SpriteRenderer* AddSpriteChild(engine::GameObject& parent, const std::string& name, engine::Mesh mesh,
                                       glm::vec4 color, int sortingOrder, glm::vec3 localPosition = {});
engine::SpriteRenderer* AddSpriteChild(engine::GameObject& parent, const std::string& name, engine::MeshRef mesh,
                                       glm::vec4 color, int sortingOrder, glm::vec3 localPosition = {});

} // namespace velkar
