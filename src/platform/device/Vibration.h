#pragma once
#include <cstdint>
#include <functional>

namespace engine {

// Vibration: rumble on connected gamepads and a log line; nothing else on the desktop.
// Callable from any thread.
namespace Vibration {
// A negative duration is logged as an error and ignored, as the phone's vibrator refuses it.
void Vibrate(int64_t milliseconds);
int64_t LastDuration();  // 0 until the first call (tests)
int CallCount();
// Where vibrations go besides the log (the app connects the gamepad rumble here). An empty
// function disconnects it. The handler runs on the calling thread.
void SetRumbleHandler(std::function<void(int64_t milliseconds)> handler);
} // namespace Vibration

} // namespace engine
