#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace engine {
class GameObject;
}

namespace velkar {

// Keys and gamepad steer through the on-screen buttons' own pointer triggers, so they drive the
// ball's press and release handlers exactly as touching the buttons does.
class SteeringInput final : public engine::Component {
public:
    engine::Ref<engine::GameObject> LeftButton;
    engine::Ref<engine::GameObject> RightButton;

    // Pointer ids of the two virtual fingers; real pointers use small ids.
    static constexpr int LeftPointerId = 1001;
    static constexpr int RightPointerId = 1002;

    void Update() override;
    // Lets go of the buttons its keys hold.
    void OnDisable() override;
    // Presses or releases one of the buttons as a finger would.
    static void Press(engine::GameObject* button, int pointerId, bool down);

private:
    void Steer(bool left, bool down);
    bool leftDown = false;
    bool rightDown = false;
};

} // namespace velkar
