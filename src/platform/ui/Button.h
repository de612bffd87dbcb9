#pragma once
#include "platform/runtime/Component.h"

#include <functional>
#include <vector>

namespace engine {

// A clickable element: a press and release inside its rectangle calls the click listeners.
class Button final : public Component {
public:
    bool interactable = true;
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Calls every listener, as a click does (the listeners may change the list).
    void Click();

private:
    std::vector<std::function<void()>> listeners_;
};

} // namespace engine
