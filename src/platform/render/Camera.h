#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

// The view of the world. The first enabled camera of the scene is the one drawn.
class Camera final : public Component {
public:
    glm::vec4 backgroundColor{0.1f, 0.1f, 0.15f, 1.0f};
    float verticalFovDegrees = 60.0f;

    static Camera* Main();
};

} // namespace engine
