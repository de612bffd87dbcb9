/*
 * Keeps one open SDL controller for each connected pad, in a map that all the functions share.
 * Opening starts from a device index, which SDL may reassign, so pads are stored under their
 * instance id, the one that closing takes.
 */
#include "platform/input/Gamepads.h"

#include "platform/log/Log.h"

#include <SDL.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>

namespace engine {
namespace {

std::map<int32_t, SDL_GameController*>& Pads() {
    static std::map<int32_t, SDL_GameController*> pads;
    return pads;
}

} // namespace

bool Gamepads::Open(int deviceIndex) {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        Log::Error("Gamepad " + std::to_string(deviceIndex) + " cannot be opened: game controllers are not started");
        return false;
    }
    // SDL announces pads present at start-up and hot-plugged ones alike; a pad opened once stays.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means the lookup failed; opening is still tried, so that its error gets
    // logged.
    if (id >= 0 && Pads().count(id)) return true;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Error("Gamepad " + std::to_string(deviceIndex) + " cannot be opened: " + SDL_GetError());
        return false;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    // Catches a pad that the check by index missed. SDL hands back the same controller with its
    // open count raised, so the extra open is closed again.
    if (Pads().count(instance)) {
        SDL_GameControllerClose(pad); // SDL counts opens; keep one
        return true;
    }
    Pads()[instance] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
    return true;
}

void Gamepads::Close(int32_t instanceId) {
    auto found = Pads().find(instanceId);
    if (found == Pads().end()) return;
    // The name belongs to the open controller, so it is used before the close.
    const char* name = SDL_GameControllerName(found->second);
    Log::Info(std::string("Gamepad disconnected: ") + (name ? name : "unnamed"));
    SDL_GameControllerClose(found->second);
    Pads().erase(found);
}

int Gamepads::Count() { return static_cast<int>(Pads().size()); }

int Gamepads::Rumble(int64_t milliseconds) {
    if (milliseconds <= 0) return 0;
    // Capped because a plain cast would wrap: 4294967296 ms would become 0.
    const auto duration = static_cast<Uint32>(
        std::min<int64_t>(milliseconds, std::numeric_limits<Uint32>::max()));
    constexpr Uint16 strength = 0xBFFF;
    int rumbled = 0;
    for (auto& [id, pad] : Pads()) {
        if (SDL_GameControllerRumble(pad, strength, strength, duration) == 0) ++rumbled;
    }
    return rumbled;
}

void Gamepads::CloseAll() {
    // The map is cleared right after, or Rumble and Close would use freed controllers.
    for (auto& [id, pad] : Pads()) SDL_GameControllerClose(pad);
    Pads().clear();
}

} // namespace engine
