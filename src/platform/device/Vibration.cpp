/*
 * Records each accepted vibration, logs it and passes it to the one handler that is set, if any.
 * The duration and the count are separate atomics, so a reader on another thread may see the new
 * duration with the old count.
 */
#include "platform/device/Vibration.h"

#include "platform/log/Log.h"

#include <atomic>
#include <mutex>
#include <string>

namespace engine::Vibration {
namespace {

std::atomic<int64_t> lastDuration{0};
std::atomic<int> callCount{0};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed mutex.
std::mutex& HandlerGuard() {
    static std::mutex guard;
    return guard;
}

std::function<void(int64_t)>& Handler() {
    static std::function<void(int64_t)> handler;
    return handler;
}

} // namespace

void Vibrate(int64_t milliseconds) {
    if (milliseconds < 0) {
        Log::Error("Vibrate: negative duration " + std::to_string(milliseconds) + " ms ignored");
        return;
    }
    lastDuration.store(milliseconds, std::memory_order_release);
    callCount.fetch_add(1, std::memory_order_acq_rel);
    Log::Debug("Vibrate " + std::to_string(milliseconds) + " ms");
    // The copy keeps the function alive while it runs, even if another thread replaces it; the old
    // handler may therefore still be running after SetRumbleHandler returns.
    std::function<void(int64_t)> handler;
    {
        std::lock_guard lock(HandlerGuard());
        handler = Handler();
    }
    // Called outside the lock so that a handler may itself change the handler.
    if (handler) handler(milliseconds);
}

int64_t LastDuration() { return lastDuration.load(std::memory_order_acquire); }

int CallCount() { return callCount.load(std::memory_order_acquire); }

void SetRumbleHandler(std::function<void(int64_t milliseconds)> handler) {
    std::lock_guard lock(HandlerGuard());
    Handler() = std::move(handler);
}

} // namespace engine::Vibration
