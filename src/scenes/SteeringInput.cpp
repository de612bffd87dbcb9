/*
 * Turns key and gamepad edges into pointer events on two buttons. Update and OnDisable both go
 * through Steer, which remembers what is held and forwards only changes to Press.
 */
#include "scenes/SteeringInput.h"

#include "platform/input/Input.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/EventTrigger.h"

namespace velkar {

void SteeringInput::Press(engine::GameObject* button, int pointerId, bool down) {
    if (!button) return;
    auto* trigger = button->GetComponent<engine::EventTrigger>();
    if (!trigger) return;
    engine::PointerEventData data;
    data.pointerId = pointerId;
    if (down) {
        trigger->PointerDown(data);
    } else {
        trigger->PointerUp(data);
    }
}

void SteeringInput::Steer(bool left, bool down) {
    bool& held = left ? leftDown : rightDown;
    // Drops repeats, so a button gets no release without an earlier press.
    if (held == down) return;
    held = down;
    Press(left ? LeftButton.get() : RightButton.get(), left ? LeftPointerId : RightPointerId, down);
}

void SteeringInput::Update() {
    using engine::Action;
    using engine::Input;
    // Press is handled before release, so a tap within one frame ends released, not held.
    if (Input::Pressed(Action::SteerLeft)) Steer(true, true);
    if (Input::Released(Action::SteerLeft)) Steer(true, false);
    if (Input::Pressed(Action::SteerRight)) Steer(false, true);
    if (Input::Released(Action::SteerRight)) Steer(false, false);
}

void SteeringInput::OnDisable() {
    // Does nothing for a side that is not held.
    Steer(true, false);
    Steer(false, false);
}

} // namespace velkar
