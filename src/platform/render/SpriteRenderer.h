#pragma once
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/runtime/Component.h"

namespace engine {

// Draws a mesh at its object's placement, in `color` times the material's colour.
class SpriteRenderer final : public Component {
public:
    MeshRef mesh;
    glm::vec4 color{1.0f};
    MaterialRef material;  // optional
    int sortingOrder = 0;
};

} // namespace engine
