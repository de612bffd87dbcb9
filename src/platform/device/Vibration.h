#pragma once
#include <cstdint>

namespace engine {

// Vibration: rumble on connected gamepads and a log line; nothing else on the desktop.
namespace Vibration {
void Vibrate(int64_t milliseconds);
int64_t LastDuration();  // 0 until the first call (tests)
int CallCount();
} // namespace Vibration

} // namespace engine
