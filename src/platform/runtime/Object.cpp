#include "platform/runtime/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never handed out
    std::vector<uint32_t> freeSlots;
    std::size_t live = 0;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

} // namespace

Object::Object() {
    SlotTable& table = Table();
    if (!table.freeSlots.empty()) {
        slot_ = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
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

Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    const SlotTable& table = Table();
    if (slot >= table.slots.size()) return nullptr;
    const Slot& s = table.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

} // namespace engine
