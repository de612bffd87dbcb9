#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

// Pieces of one mesh thrown from the object's placement, each with its own velocity, spin, size
// and colour, all slowed alike by drag. Its owner moves the effect on by setting `age`, `scale` and
// `alpha`; a frame that is drawn places every piece from these alone, so the frames that are not
// drawn cost nothing per piece.
class ParticleSprites final : public Component {
public:
    struct Piece {
        glm::vec2 velocity{0.0f}; // world units per second at age 0, in world terms
        float spin = 0.0f;        // degrees per second, counter-clockwise
        float size = 1.0f;        // the mesh's scale at `scale` 1
        glm::vec4 color{1.0f};
    };

    MeshRef mesh;
    int sortingOrder = 0;
    float drag = 0.0f;  // per second: a piece's speed falls by the factor e^(-drag) each second
    float lift = 0.0f;  // world z of the pieces relative to the object
    std::vector<Piece> pieces;

    float age = 0.0f;   // seconds since the pieces were thrown
    float scale = 1.0f; // every piece's size times this
    float alpha = 1.0f; // every piece's alpha times this

    // How far a piece thrown at `velocity` has gone, in world units, after `age` seconds of drag.
    glm::vec2 Travel(glm::vec2 velocity) const;
    // Appends one item per piece, placed from the object's world matrix `object`.
    void AppendItems(const glm::mat4& object, std::vector<WorldItem>& items) const;
};

} // namespace engine
