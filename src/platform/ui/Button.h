#pragma once
#include "platform/runtime/Component.h"

#include <functional>
#include <vector>

namespace engine {

// A clickable element: a press and release over it calls the click listeners. It takes pointers
// through a raycast-target Graphic on its own object or a child (the EventSystem finds the Button
// as the nearest one above the element hit).
class Button final : public Component {
public:
    bool interactable = true;
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    // Calls every listener, as a click does, whether or not the button is interactable (that is
    // the pointer's concern). Listeners added or removed meanwhile take effect from the next click.
    void Click();

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
