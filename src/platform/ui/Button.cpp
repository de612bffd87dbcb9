/*
 * Runs a button's click listeners and works out which graphic shows its state and in what colour.
 * The state is never stored: CurrentState derives it on every call from interactable and the
 * EventSystem's press, hover and focus.
 */
#include "platform/ui/Button.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace engine {
namespace {

std::function<void(const Button&)>& ClickObserver() {
    static std::function<void(const Button&)> observer;
    return observer;
}

} // namespace

void Button::ObserveClicks(std::function<void(const Button&)> observer) { ClickObserver() = std::move(observer); }

void Button::Click() {
    // Runs before the copy below is taken, so a listener the observer adds or removes still counts
    // for this click.
    if (ClickObserver()) ClickObserver()(*this);
    // A listener may replace the list or destroy this button; the copy keeps the loop valid.
    const std::vector<std::function<void()>> listeners = listeners_;
    for (const auto& listener : listeners) {
        if (listener) listener();
    }
}

Button::State Button::CurrentState() const {
    if (!interactable) return State::Disabled;
    if (EventSystem::IsPressing(this)) return State::Pressed;
    if (EventSystem::Hovered() == this) return State::Highlighted;
    if (EventSystem::Focused() == this) return State::Selected;
    return State::Normal;
}

glm::vec4 Button::Tint() const {
    if (transition == Transition::None) return glm::vec4(1.0f);
    switch (CurrentState()) {
    case State::Normal: return colors.normalColor;
    case State::Highlighted: return colors.highlightedColor;
    case State::Pressed: return colors.pressedColor;
    case State::Selected: return colors.selectedColor;
    case State::Disabled: return colors.disabledColor;
    }
    // Reached only by a value outside the enumerators, as each of those returns above.
    return colors.normalColor;
}

Graphic* Button::Target() const {
    if (Graphic* target = targetGraphic.get()) return target;
    for (const auto& component : gameObject().components()) {
        // A disabled graphic is passed over here, whereas an explicit targetGraphic is returned
        // whatever its enabled flag says.
        if (auto* graphic = component->As<Graphic>(); graphic && graphic->enabled()) return graphic;
    }
    return nullptr;
}

} // namespace engine
