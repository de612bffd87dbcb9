#pragma once
#include "platform/runtime/Contact.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Task.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Transform;
struct InvokeEntry;

namespace detail {
// One address per component class: AddComponent stamps it on the component it makes.
template <class T>
inline constexpr char componentTypeKey = 0;

// Per base class T: each concrete class's key seen so far, and whether that class is a T.
template <class T>
struct CastMemo {
    static inline thread_local std::vector<std::pair<const void*, bool>> known;
};
} // namespace detail

// Behaviour attached to an object. The engine calls, in this order over a component's life:
// Awake once (when the object is first active), OnEnable/OnDisable as it is enabled and its
// object activated, Start once before its first Update, Update every frame while enabled,
// OnApplicationPause on pause and resume, OnContactBegin from physics, OnDestroy at the end.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    bool IsDestroyed() const { return destroyed_; } // marked for removal
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // This component as a T, or null. The key AddComponent stamped tells a final class (nearly
    // every component) at once; for a base class the general cast runs once per concrete class
    // and its answer is kept, since every component of one class is a T or is not.
    template <class T>
    T* As() {
        return const_cast<T*>(std::as_const(*this).template As<T>());
    }
    template <class T>
    const std::remove_cv_t<T>* As() const {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<Component, U>) {
            if (typeKey_ == &detail::componentTypeKey<U>) return static_cast<const U*>(this);
            if (typeKey_) {
                if constexpr (std::is_final_v<U>) {
                    return nullptr;
                } else {
                    auto& known = detail::CastMemo<U>::known;
                    for (const auto& [key, isU] : known) {
                        if (key == typeKey_) return isU ? static_cast<const U*>(this) : nullptr;
                    }
                    const U* found = dynamic_cast<const U*>(this);
                    known.emplace_back(typeKey_, found != nullptr);
                    return found;
                }
            }
        }
        return dynamic_cast<const U*>(this);
    }

    // Components with a lower value run their Start first when started in the same frame.
    virtual int StartOrder() const { return 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // The base Update and LateUpdate do nothing and say so: the engine stops calling them for this
    // component, so an override must not call them.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnContactBegin(const Contact& /*contact*/) {}

    // Calls a member after `seconds` of game time; `name` identifies it for cancelling and the log.
    // It runs in the first frame, after the one that scheduled it, whose game time reaches the due
    // time (within 10 us of rounding): at a steady 60 fps, 1.5 s scheduled in frame f runs in f + 90.
    // Calls still run while the component is disabled; they end when it is destroyed.
    template <class T>
    void Invoke(void (T::*method)(), std::string_view name, float seconds) {
        InvokeFunction(name, [this, method] { (static_cast<T*>(this)->*method)(); }, seconds, -1.0f);
    }
    template <class T>
    void InvokeRepeating(void (T::*method)(), std::string_view name, float seconds, float rate) {
        InvokeFunction(name, [this, method] { (static_cast<T*>(this)->*method)(); }, seconds, rate);
    }
    void InvokeFunction(std::string_view name, std::function<void()> call, float seconds, float repeatRate);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Starts a timed task owned by this component; its first step runs before this returns. The
    // task is aborted when the component or its object is destroyed; a task that throws is logged
    // and aborted.
    TaskId StartTask(Task task, std::string_view name = {});
    // Starts a task made by a member coroutine, named as in the log.
    template <class T>
    TaskId StartTask(Task (T::*method)(), std::string_view name) {
        return StartTask((static_cast<T*>(this)->*method)(), name);
    }
    void StopTask(TaskId id);
    void StopTasks(std::string_view name);
    void StopAllTasks();
    // Running, Done or Aborted; the outcome of the last thousand or so finished tasks is kept, older
    // ones read as Done, and 0 (no task) reads as Aborted.
    TaskState GetTaskState(TaskId id) const;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    const void* typeKey_ = nullptr; // the concrete class, when AddComponent made it
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false; // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;     // marked for removal at the end of the frame
    std::vector<InvokeEntry*> invokes_; // its delayed calls not yet run out or cancelled (the engine owns them)
    bool destroyNotified_ = false;
    bool freeing_ = false;       // about to be freed on its own, its object staying
    bool noUpdate_ = false;      // its Update is the base one
    bool noLateUpdate_ = false;
    bool inUpdaters_ = false;    // held in the engine's per-frame Update list
    bool inLateUpdaters_ = false;
    uint64_t order_ = 0;         // when it joined its engine: the order Updates run in
};

} // namespace engine
