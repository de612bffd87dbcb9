#pragma once
#include <cstdint>
#include <cstddef>
#include <string>

namespace engine {

// Base of everything the scene owns (objects, transforms, components). Each one holds a slot in a
// process-wide table; a Ref names the slot and its generation, so it reads as empty once the target
// has been freed instead of dangling. Main thread only.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return slot_; }
    uint32_t SlotGeneration() const { return generation_; }

    // The live object in that slot, or null when it has been freed (generation 0 is always null).
    static inline Object* Resolve(uint32_t slot, uint32_t generation);
    // Number of live objects of every kind; tests and benchmarks use it to prove nothing piles up.
    static std::size_t LiveCount();

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
// The slot table as Resolve reads it, kept by Object.cpp whenever the table grows; every Ref
// resolves through it, several hundred times a frame, so the read is inline.
extern const ObjectSlot* objectSlots;
extern std::size_t objectSlotCount;
} // namespace detail

inline Object* Object::Resolve(uint32_t slot, uint32_t generation) {
    if (slot >= detail::objectSlotCount) return nullptr;
    const detail::ObjectSlot& s = detail::objectSlots[slot];
    return s.generation == generation ? s.object : nullptr;
}

// A reference that cannot dangle: get() is null once the target is freed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot_ = target->SlotIndex();
            generation_ = target->SlotGeneration();
        }
    }
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(Object::Resolve(slot_, generation_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { slot_ = 0; generation_ = 0; }
    // Whether this refers to `target`, a live object, without looking the slot up.
    bool RefersTo(const Object* target) const {
        return generation_ != 0 && target && slot_ == target->SlotIndex() && generation_ == target->SlotGeneration();
    }
    bool operator==(const Ref& other) const { return get() == other.get(); }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

} // namespace engine
