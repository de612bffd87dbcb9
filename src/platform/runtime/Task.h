#pragma once
#include "platform/runtime/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// What a timed task may wait for. Game seconds follow the time scale; real-time seconds do not.
struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct NextFrame {};
struct EndOfFrame {};

enum class TaskState { Running, Done, Aborted };

// A timed task: a coroutine started by a component (Component::StartTask) that runs its first
// step at once and then resumes once per frame or after a wait. It belongs to its component and is
// ended when the component or its object is destroyed.
class Task {
public:
    struct promise_type {
        enum class Wait : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame };
        Wait wait = Wait::None;
        double until = 0.0;       // game or real time at which the wait is over
        int64_t yieldFrame = 0;   // frame in which the task suspended; it resumes in a later one
        std::exception_ptr error;

        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(EndOfFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() {
        if (handle_) handle_.destroy();
    }

    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Identifies a started task so that it can be asked about or stopped; 0 names none.
using TaskId = uint64_t;

} // namespace engine
