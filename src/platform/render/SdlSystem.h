#pragma once
#include <cstdint>

namespace engine::SdlSystem {

// Subsystems, as SDL's own SDL_INIT_* flags (so callers need no SDL header to ask for them).
enum Subsystem : uint32_t {
    Timer = 0x00000001u,
    Audio = 0x00000010u,
    Video = 0x00000020u,
    Joystick = 0x00000200u,
    Haptic = 0x00001000u,
    GameController = 0x00002000u,
    Events = 0x00004000u,
};

// Makes sure SDL and the requested subsystems are up. Each subsystem is initialised at most once
// per process however often it is asked for, from any thread; the process exit shuts SDL down.
// False (with one log line naming SDL's error) when a subsystem cannot start.
bool Require(uint32_t subsystems);

// The same for SDL_ttf. False, with a log line, when it cannot start.
bool RequireTtf();

} // namespace engine::SdlSystem
