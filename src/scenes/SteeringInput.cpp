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

void SteeringInput::Update() {
    using engine::Action;
    using engine::Input;
    if (Input::Pressed(Action::SteerLeft)) Press(LeftButton.get(), LeftPointerId, true);
    if (Input::Released(Action::SteerLeft)) Press(LeftButton.get(), LeftPointerId, false);
    if (Input::Pressed(Action::SteerRight)) Press(RightButton.get(), RightPointerId, true);
    if (Input::Released(Action::SteerRight)) Press(RightButton.get(), RightPointerId, false);
}

} // namespace velkar
