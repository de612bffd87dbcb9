#pragma once
#include <cstdint>

namespace engine {

// The game controllers that are plugged in, opened as they arrive and closed as they leave.
// Main thread only.
class Gamepads {
public:
    // On a device-added notice (SDL's device index); false, with a log line, when it cannot open.
    static bool Open(int deviceIndex);
    // On a device-removed notice (SDL's instance id); unknown ids are ignored.
    static void Close(int32_t instanceId);
    static int Count();
    // Rumbles every open pad for that long at three quarters strength; returns how many took it.
    static int Rumble(int64_t milliseconds);
    static void CloseAll();
};

} // namespace engine
