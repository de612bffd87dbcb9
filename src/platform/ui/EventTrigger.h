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
    // Listeners may be bound to an owner: when the owner is gone they are skipped and dropped.
    void AddPointerDown(Listener listener, Ref<Component> owner = {});
    void AddPointerUp(Listener listener, Ref<Component> owner = {});
    void PointerDown(const PointerEventData& data);
    void PointerUp(const PointerEventData& data);
    std::size_t ListenerCount() const { return down_.size() + up_.size(); }

private:
    struct Entry {
        Listener listener;
        Ref<Component> owner;
        bool bound = false;
    };
    static void Call(std::vector<Entry>& list, const PointerEventData& data);
    std::vector<Entry> down_;
    std::vector<Entry> up_;
};

} // namespace engine
