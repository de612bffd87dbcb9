#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace engine {

class Graphic;

// A clickable element: a press and release over it calls the click listeners. It takes pointers
// through a raycast-target Graphic on its own object or a child (the EventSystem finds the Button
// as the nearest one above the element hit).
class Button final : public Component {
public:
    // What the button looks like in each state: a colour multiplied into its target graphic.
    struct ColorBlock {
        glm::vec4 normalColor{1.0f};
        glm::vec4 highlightedColor{0.9f, 0.9f, 0.9f, 1.0f};
        glm::vec4 pressedColor{0.7f, 0.7f, 0.7f, 1.0f};
        glm::vec4 selectedColor{0.9f, 0.9f, 0.9f, 1.0f};
        glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.5f};
    };
    enum class Transition { None, ColorTint };
    // Disabled wins over everything, then a press held on it, then the mouse over it, then the
    // keyboard focus.
    enum class State { Normal, Highlighted, Pressed, Selected, Disabled };

    bool interactable = true;
    // The control the keyboard starts on where it can be reached: the one Enter presses when the
    // focus is nowhere, and the one a dialog's opening hands the focus to (EventSystem).
    bool defaultFocus = false;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // The graphic that shows the state; empty means the first Graphic on the button's own object.
    // It must be that object's or one below it.
    Ref<Graphic> targetGraphic;

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    // Calls every listener, as a click does, whether or not the button is interactable (that is
    // the pointer's concern). Listeners added or removed meanwhile take effect from the next click.
    void Click();
    // Told of every click of any button, before its listeners run, so that a play can be
    // recorded; an empty function stops it. Main thread only.
    static void ObserveClicks(std::function<void(const Button&)> observer);

    State CurrentState() const;
    // The colour of the current state (white with no transition).
    glm::vec4 Tint() const;
    // targetGraphic, or the first enabled Graphic of the object when it is empty.
    Graphic* Target() const;

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
