#pragma once
#include "track/Autopilot.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class GameObject;
}

namespace velkar {

// Steers the ball along the road's centre line by pressing and releasing the on-screen buttons,
// as a player would (the --autopilot flag and the flow tests).
class AutopilotDriver final : public engine::Component {
public:
    engine::Ref<engine::GameObject> LeftButton;
    engine::Ref<engine::GameObject> RightButton;

    void Update() override;
    int Held() const { return held; }

private:
    void Hold(int steer);
    Autopilot pilot;
    std::vector<glm::vec2> centerLine;
    int held = 0;
};

} // namespace velkar
