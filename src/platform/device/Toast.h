#pragma once
#include "platform/render/FontFamily.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Short messages shown over the game by the game itself (the desktop has no toast service).
// Thread-safe: any thread may show a message; the frame that draws it asks what is showing.
namespace Toast {

inline constexpr double ShortSeconds = 2.0;
inline constexpr double LongSeconds = 3.5;

// length 0: short (2 s); anything else: long (3.5 s). The newest message replaces the shown one.
// Its time starts at the first query that sees it, so a message shown while nothing is drawn
// still gets its full time on screen. `font` is the family that draws the message's script.
// `onTap`, if any, runs on the main thread when the player taps the message (Tapped), once.
void Show(std::string_view message, int length, FontFamily font = FontFamily::Regular, std::function<void()> onTap = {});

struct Shown {
    std::string message;
    double elapsed = 0.0;  // seconds of real time since it appeared
    double duration = 0.0; // seconds it stays in all
    FontFamily font = FontFamily::Regular;
};
// The message showing at real time `now` (seconds since start-up), if any.
std::optional<Shown> Showing(double now);
// Whether a message waits to be drawn or is still on screen (as the last frame drawn saw it).
bool Active();
// The message showing at real time `now` (seconds since start-up), empty when none.
std::string Current(double now);
void Clear();
// A press at real time `now`: when a message with an action for a tap has been drawn and still
// shows, and `landsOn` says the press is on it, takes it off the screen and hands back its action,
// which then never runs again; empty otherwise. Starts no message's time.
std::function<void()> Tapped(double now, const std::function<bool(const Shown&)>& landsOn);

} // namespace Toast

} // namespace engine
