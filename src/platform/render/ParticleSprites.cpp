#include "platform/render/ParticleSprites.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec2 ParticleSprites::Travel(glm::vec2 velocity) const {
    const float t = std::max(age, 0.0f);
    // v(t) = v e^(-drag t), whose integral from 0 to t is v (1 - e^(-drag t)) / drag; expm1 keeps
    // it exact for a small drag, and no drag is straight travel.
    const float d = std::max(drag, 0.0f);
    const float reach = d > 1e-6f ? -std::expm1(-d * t) / d : t;
    return velocity * reach;
}

void ParticleSprites::AppendItems(const glm::mat4& object, std::vector<WorldItem>& items) const {
    if (!mesh || mesh->indices.empty()) return;
    const glm::vec3 origin = glm::vec3(object * glm::vec4(0.0f, 0.0f, lift, 1.0f));
    // The object's own turn and scale, without its place: pieces move in world terms.
    glm::mat4 turn = object;
    turn[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const float t = std::max(age, 0.0f);
    for (const Piece& piece : pieces) {
        const glm::vec3 at = origin + glm::vec3(Travel(piece.velocity), 0.0f);
        const float size = piece.size * scale;
        glm::mat4 model = glm::translate(glm::mat4(1.0f), at) * turn;
        model = glm::rotate(model, glm::radians(piece.spin * t), glm::vec3(0.0f, 0.0f, 1.0f));
        model = glm::scale(model, glm::vec3(size, size, 1.0f));
        const glm::vec4 color{piece.color.r, piece.color.g, piece.color.b, piece.color.a * alpha};
        items.emplace_back(mesh.get(), model, color, model[3].z, sortingOrder);
    }
}

} // namespace engine
