#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace velkar {

// A burst of small pieces on the canvas (confetti, the high-score sparkle): they fly out from the
// object's place, fall, fade, and then the effect removes its own object. Canvas units.
class UiBurst final : public engine::Component {
public:
    int count = 24;
    float minSpeed = 300.0f;
    float maxSpeed = 900.0f;
    float gravity = 1400.0f;
    float lifetime = 1.2f;
    float size = 22.0f;
    std::vector<glm::vec4> colors{glm::vec4(1.0f)};

    void Start() override;
    void Update() override;

private:
    struct Piece {
        engine::Ref<engine::RectTransform> rect;
        engine::Ref<engine::Image> image;
        glm::vec2 velocity{0.0f};
        glm::vec4 color{1.0f};
    };
    std::vector<Piece> pieces;
    float age = 0.0f;
};

} // namespace velkar
