#include "platform/render/SdlSystem.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace engine::SdlSystem {
namespace {

std::mutex& Guard() {
    static std::mutex guard;
    return guard;
}

uint32_t ownedSubsystems = 0;
bool ttfStarted = false;
bool exitHookInstalled = false;

void ShutDown() {
    std::lock_guard lock(Guard());
    if (ttfStarted) TTF_Quit();
    ttfStarted = false;
    ownedSubsystems = 0;
    SDL_Quit();
}

void InstallExitHook() {
    if (exitHookInstalled) return;
    exitHookInstalled = true;
    std::atexit(ShutDown);
}

} // namespace

bool Require(uint32_t subsystems) {
    std::lock_guard lock(Guard());
    InstallExitHook();
    const uint32_t missing = subsystems & ~ownedSubsystems;
    if (missing == 0) return true;
    if (SDL_InitSubSystem(missing) != 0) {
        Log::Error(std::string("SDL could not start (subsystems ") + std::to_string(missing) + "): " + SDL_GetError());
        return false;
    }
    ownedSubsystems |= missing;
    return true;
}

bool RequireTtf() {
    std::lock_guard lock(Guard());
    InstallExitHook();
    if (ttfStarted) return true;
    if (TTF_Init() != 0) {
        Log::Error(std::string("SDL_ttf could not start: ") + TTF_GetError());
        return false;
    }
    ttfStarted = true;
    return true;
}

} // namespace engine::SdlSystem

static_assert(engine::SdlSystem::Timer == SDL_INIT_TIMER && engine::SdlSystem::Audio == SDL_INIT_AUDIO &&
              engine::SdlSystem::Video == SDL_INIT_VIDEO && engine::SdlSystem::Joystick == SDL_INIT_JOYSTICK &&
              engine::SdlSystem::Haptic == SDL_INIT_HAPTIC &&
              engine::SdlSystem::GameController == SDL_INIT_GAMECONTROLLER &&
              engine::SdlSystem::Events == SDL_INIT_EVENTS);
