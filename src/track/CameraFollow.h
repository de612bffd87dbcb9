#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace velkar {

// Glides the camera holder after the ball and turns it with the ball's heading.
class CameraFollow final : public engine::Component {
public:
    float Speed = 4.0f;
    float RotationSpeed = 3.0f;

    void Update() override;
    // One frame of easing with the given frame duration.
    void Step(float dt);

    glm::vec3 NewPosition() const { return newPosition; }

private:
    glm::vec3 newPosition{0.0f, 0.0f, -10.0f};
    glm::quat newRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace velkar
