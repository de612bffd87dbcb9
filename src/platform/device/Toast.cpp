#include "platform/device/Toast.h"

#include "platform/log/Log.h"

#include <cmath>
#include <utility>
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
    std::function<void()> onTap;
};

// Under the state's guard.
void Hide(State& state) {
    state.active = false;
    state.message.clear();
    state.startedAt.reset();
    state.onTap = nullptr;
}

State& Shared() {
    static State state;
    return state;
}

} // namespace

void Show(std::string_view message, int length, FontFamily font, std::function<void()> onTap) {
    State& state = Shared();
    {
        std::lock_guard lock(state.guard);
        state.message = std::string(message);
        state.duration = length == 0 ? ShortSeconds : LongSeconds;
        state.font = font;
        state.startedAt.reset();
        state.active = true;
        state.onTap = std::move(onTap);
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
        Hide(state);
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
    Hide(state);
}

std::function<void()> Tapped(double now, const std::function<bool(const Shown&)>& landsOn) {
    State& state = Shared();
    std::lock_guard lock(state.guard);
    // Only a message the player can see: one still waiting for its first frame is under no finger.
    if (!state.active || !state.onTap || !state.startedAt || now < *state.startedAt ||
        now - *state.startedAt >= state.duration) {
        return nullptr;
    }
    if (!landsOn(Shown{state.message, now - *state.startedAt, state.duration, state.font})) return nullptr;
    std::function<void()> action = std::move(state.onTap);
    Hide(state);
    return action;
}

} // namespace engine::Toast
