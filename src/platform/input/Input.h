#pragma once
#include <cstdint>

namespace engine {

// What the player asks for, whatever the device.
enum class Action : uint8_t { SteerLeft, SteerRight, Back, Confirm };

// Per-frame state of the logical actions. Several physical controls (sources) may drive one action:
// it is held while any of them is down. Pressed and Released are true during the frame after the
// event came (and between the event pump and that frame), so every component sees an edge exactly
// once, in its Update. Main thread only. The state belongs to the current engine's loaded scene:
// a scene loaded, or another engine made current, starts with nothing held and no edges.
class Input {
public:
    static bool Held(Action action);
    static bool Pressed(Action action);
    static bool Released(Action action);

    // Presses or releases the action as one more key would (tests, tools, scripted play).
    static void InjectKey(Action action, bool down);

    // One physical control of a device going down or up. `device` groups the controls that go
    // away together (the keyboard, one gamepad); `control` tells them apart within it.
    static void SetSource(Action action, uint32_t device, uint32_t control, bool down);
    // Lets go of every control of a device still down (focus lost, gamepad unplugged).
    static void ReleaseDevice(uint32_t device);

    // Rumbles every connected gamepad for that long; returns how many rumbled.
    static int Rumble(int64_t milliseconds);
    static int GamepadCount();

    // Forgets every held control and edge (a fresh engine).
    static void Reset();
};

} // namespace engine
