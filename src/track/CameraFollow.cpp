/*
 * Each frame stores the ball's pose as a goal and eases this object's own pose toward it; with no
 * ball present it keeps easing toward the last goal.
 */
#include "track/CameraFollow.h"

#include "core/MainManager.h"

#include "platform/runtime/Engine.h"

#include <algorithm>

namespace velkar {

void CameraFollow::Update() { Step(engine::Time::deltaTime()); }

void CameraFollow::Step(float dt) {
    if (engine::GameObject* ball = MainManager::InstantiatedBall.get()) {
        const glm::vec3 p = ball->transform().position();
        newPosition = {p.x, p.y, -10.0f};
        newRotation = ball->transform().rotation();
    }
    engine::Transform& t = transform();
    // Capped at 1 so a long frame cannot overshoot: 4.0 * 0.5 s gives 2, cut to 1.
    const float move = std::clamp(Speed * dt, 0.0f, 1.0f);
    t.SetPosition(glm::mix(t.position(), newPosition, move));
    const float turn = std::clamp(RotationSpeed * dt, 0.0f, 1.0f);
    t.SetRotation(glm::normalize(glm::slerp(t.rotation(), newRotation, turn)));
}

} // namespace velkar
