#include "platform/device/Toast.h"

#include "platform/log/Log.h"

#include <cmath>
#include <mutex>

namespace engine::Toast {
namespace {

struct State {
    std::mutex guard;
    std::string message;
    double duration = 0.0;
    FontFamily font = FontFamily::Regular;
    std::optional<double> startedAt; // empty until a query first sees the message
    bool active = false;
};

State& Shared() {
    static State state;
    return state;
}

} // namespace

void Show(std::string_view message, int length, FontFamily font) {
    State& state = Shared();
    {
        std::lock_guard lock(state.guard);
        state.message = std::string(message);
        state.duration = length == 0 ? ShortSeconds : LongSeconds;
        state.font = font;
        state.startedAt.reset();
        state.active = true;
    }
    Log::Info("Toast: " + std::string(message));
}

std::optional<Shown> Showing(double now) {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    if (!state.active || !std::isfinite(now)) return std::nullopt;
    // A clock that went back (a new engine) restarts the message rather than hiding it forever.
    if (!state.startedAt || now < *state.startedAt) state.startedAt = now;
    const double elapsed = now - *state.startedAt;
    if (elapsed >= state.duration) {
        state.active = false;
        state.message.clear();
        state.startedAt.reset();
        return std::nullopt;
    }
    return Shown{state.message, elapsed, state.duration, state.font};
}

bool Active() {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    return state.active;
}

std::string Current(double now) {
    std::optional<Shown> shown = Showing(now);
    return shown ? shown->message : std::string();
}

void Clear() {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    state.active = false;
    state.message.clear();
    state.startedAt.reset();
}

} // namespace engine::Toast
