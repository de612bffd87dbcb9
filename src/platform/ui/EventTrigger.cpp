/*
 * Keeps the two listener lists and calls them in a way that lets a listener add others or destroy
 * an owner or the trigger itself. Both events go through Call, which first drops entries whose
 * owner is gone.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/runtime/GameObject.h"

namespace engine {
namespace {

template <class Entry>
bool OwnerGone(const Entry& entry) {
    if (!entry.bound) return false;
    Component* owner = entry.owner.get();
    return !owner || owner->gameObject().IsDestroyed();
}

} // namespace

void EventTrigger::AddPointerDown(Listener listener, Ref<Component> owner) {
    // Remembered because an empty Ref alone cannot later tell a listener that never had an owner
    // from one whose owner is gone.
    const bool bound = owner.get() != nullptr;
    down_.push_back(Entry{std::move(listener), owner, bound});
}

void EventTrigger::AddPointerUp(Listener listener, Ref<Component> owner) {
    const bool bound = owner.get() != nullptr;
    up_.push_back(Entry{std::move(listener), owner, bound});
}

std::size_t EventTrigger::ListenerCount() const {
    std::size_t count = 0;
    for (const auto* list : {&down_, &up_}) {
        for (const Entry& e : *list) count += OwnerGone(e) ? 0 : 1;
    }
    return count;
}

void EventTrigger::PointerDown(const PointerEventData& data) { Call(&EventTrigger::down_, data); }

void EventTrigger::PointerUp(const PointerEventData& data) { Call(&EventTrigger::up_, data); }

void EventTrigger::Call(std::vector<Entry> EventTrigger::*list, const PointerEventData& data) {
    std::erase_if(this->*list, [](const Entry& e) { return OwnerGone(e); });
    const Ref<EventTrigger> self(this);
    const std::size_t count = (this->*list).size();
    // The count taken beforehand leaves out listeners added meanwhile; the size test covers a
    // nested call that shrinks the list.
    for (std::size_t i = 0; i < count && i < (this->*list).size(); ++i) {
        // Copied because a listener may add listeners (moving the vector) or free this trigger.
        const Entry entry = (this->*list)[i];
        // Tested again, as an earlier listener may have destroyed this owner.
        if (OwnerGone(entry) || !entry.listener) continue;
        entry.listener(data);
        if (!self) return;
    }
}

} // namespace engine
