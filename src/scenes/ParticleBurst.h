#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class ParticleSprites;
class SpriteRenderer;
} // namespace engine

namespace velkar {

// A small particle effect that spreads a few pieces from its origin, fades them and then removes
// its own object. The pieces are one ParticleSprites on the object: a frame moves the effect on by
// its age alone, whatever the number of pieces. No colours: white pieces.
class ParticleBurst final : public engine::Component {
public:
    int count = 16;
    float minSpeed = 1.5f;
    float maxSpeed = 4.0f;
    float lifetime = 0.8f;
    float size = 0.12f;
    float drag = 2.0f;
    float spin = 360.0f;
    std::vector<glm::vec4> colors{glm::vec4(1.0f)};
    engine::MeshRef mesh;
    float endScale = 1.0f;     // a piece's size at the end of its life, times its starting size
    float flashRadius = 0.0f;  // a bright ring that swells to this radius and fades; none at 0
    float flashTime = 0.25f;
    glm::vec4 flashColor{1.0f};

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::ParticleSprites> pieces;
    engine::Ref<engine::SpriteRenderer> flash;
    float age = 0.0f;
};

} // namespace velkar
