#include "platform/runtime/Object.h"

#include <vector>

namespace engine {
namespace {

using Slot = detail::ObjectSlot;

struct SlotTable {
    SlotTable() { Published(); }
    ~SlotTable() {
        // A Ref read while the process tears down finds nothing rather than freed slots.
        detail::objectSlots = nullptr;
        detail::objectSlotCount = 0;
    }
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    // Tells Resolve where the slots are now.
    void Published() {
        detail::objectSlots = slots.data();
        detail::objectSlotCount = slots.size();
    }
    std::vector<Slot> slots{Slot{}}; // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;
    std::size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

} // namespace

namespace detail {
const ObjectSlot* objectSlots = nullptr;
std::size_t objectSlotCount = 0;
} // namespace detail

Object::Object() {
    SlotTable& table = Table();
    if (!table.freeSlots.empty()) {
        slot_ = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
        table.Published();
    }
    Slot& slot = table.slots[slot_];
    if (++slot.generation == 0) slot.generation = 1;
    slot.object = this;
    generation_ = slot.generation;
    ++table.live;
}

Object::~Object() {
    SlotTable& table = Table();
    Slot& slot = table.slots[slot_];
    slot.object = nullptr;
    if (++slot.generation == 0) slot.generation = 1;
    table.freeSlots.push_back(slot_);
    --table.live;
}

std::size_t Object::LiveCount() { return Table().live; }

} // namespace engine
