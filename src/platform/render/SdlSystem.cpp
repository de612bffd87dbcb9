#include "platform/render/SdlSystem.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include <dlfcn.h>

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

#if !defined(__EMSCRIPTEN__)
// ALSA's library prints its errors to the terminal on its own, dozens of lines when there is no
// sound card although SDL then falls back quietly; the first few go to the log file instead.
constexpr int AlsaLinesLogged = 8;
std::atomic<int> alsaLines{0};

void AlsaError(const char* file, int line, const char* function, int /*err*/, const char* format, ...) {
    const int seen = alsaLines.fetch_add(1);
    if (seen == AlsaLinesLogged) Log::Debug("ALSA: further messages are not logged");
    if (seen >= AlsaLinesLogged) return;
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Log::Debug(std::string("ALSA: ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
               (function ? function : "?") + ") " + message);
}

void RouteAlsaErrorsToLog() {
    static bool routed = false;
    if (routed) return;
    routed = true;
    // Kept loaded for the rest of the process: the handler lives inside the library.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaError);
}
#endif

// While the video subsystem starts on X11, libX11 opens an input method, which reads and parses
// the locale's whole table of compose sequences (thousands of lines, a character at a time, twice):
// about 20 ms, near half of what the game does before its first frame. The game takes keys, never
// typed text, so it starts with an empty table; the player's own setting, if any, is left alone,
// and the environment is put back at once, so that a browser or a notification started later
// composes as usual.
class NoComposeTableWhileStarting {
public:
    NoComposeTableWhileStarting() : set_(std::getenv("XCOMPOSEFILE") == nullptr) {
        if (set_) setenv("XCOMPOSEFILE", "/dev/null", 0);
    }
    ~NoComposeTableWhileStarting() {
        if (set_) unsetenv("XCOMPOSEFILE");
    }
    NoComposeTableWhileStarting(const NoComposeTableWhileStarting&) = delete;
    NoComposeTableWhileStarting& operator=(const NoComposeTableWhileStarting&) = delete;

private:
    bool set_;
};

} // namespace

bool Require(uint32_t subsystems) {
    std::lock_guard lock(Guard());
    InstallExitHook();
    const uint32_t missing = subsystems & ~ownedSubsystems;
    if (missing == 0) return true;
#if !defined(__EMSCRIPTEN__)
    // A page's sound is the browser's, with no ALSA underneath.
    if (missing & SDL_INIT_AUDIO) RouteAlsaErrorsToLog();
#else
    // The frame loop hands the thread to the page at one place, and only the calls that lead there
    // are rewritten for it (web/WebBuild.cmake): a wait inside SDL waits on the spot instead.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    std::optional<NoComposeTableWhileStarting> noCompose;
    if (missing & SDL_INIT_VIDEO) noCompose.emplace();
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
