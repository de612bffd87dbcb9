#pragma once
#include "platform/runtime/Component.h"

#include <functional>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct PointerEventData {
    glm::vec2 position{0.0f}; // canvas units
    int pointerId = 0;
};

// Pointer-pressed and pointer-released listener lists of a UI element. A press inside the
// element's rectangle calls the pressed listeners; the release of that pointer, wherever it is,
// calls the released ones.
class EventTrigger final : public Component {
public:
    using Listener = std::function<void(const PointerEventData&)>;
    // Listeners may be bound to an owner: once the owner is gone (or marked for destruction) they
    // are skipped and dropped, so handlers of a component that no longer exists are never called.
    void AddPointerDown(Listener listener, Ref<Component> owner = {});
    void AddPointerUp(Listener listener, Ref<Component> owner = {});
    // Call the listeners in the order they were added; listeners added meanwhile wait for the next
    // event. A listener may destroy this trigger: the remaining ones are then not called.
    void PointerDown(const PointerEventData& data);
    void PointerUp(const PointerEventData& data);
    // Listeners whose owner (if any) still exists.
    std::size_t ListenerCount() const;

private:
    struct Entry {
        Listener listener;
        Ref<Component> owner;
        bool bound = false;
    };
    void Call(std::vector<Entry> EventTrigger::*list, const PointerEventData& data);
    std::vector<Entry> down_;
    std::vector<Entry> up_;
};

} // namespace engine
