#include "platform/device/QuitSignals.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

namespace engine::QuitSignals {
namespace {

// The signal's number. An atomic, since the signal may be taken on any thread (a stand-in's worker)
// while the main thread reads it; a lock-free atomic is safe in a signal handler.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The quit signals by their short names, as the log calls them.
const char* SignalName(int signal) {
    switch (signal) {
    case SIGTERM: return "TERM";
    case SIGINT: return "INT";
    case SIGHUP: return "HUP";
    default: return "?";
    }
}

// Each signal asks for the quit, so none is lost to a handler that reset itself; the same signal
// again, while that quit is under way, is the player insisting: the process ends at once, as it
// would without the handler.
extern "C" void OnQuitSignal(int signal) {
    int none = 0;
    if (received.compare_exchange_strong(none, signal, std::memory_order_acq_rel) || none != signal) return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Frames run one engine at a time, the current one.
class QuitOnSignal final : public FrameSystem {
public:
    void AfterUpdate() override {
        if (Received()) Engine::Current().Quit();
    }
};

} // namespace

void Install() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps reads and writes going: no file the game opens can block it for long.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
    // A terminal or pipe that goes away (`velkar --verbose | head`) must not end the game unsaved:
    // a write to it fails instead, and the log already copes with failed writes.
    ::signal(SIGPIPE, SIG_IGN);
}

bool Received() {
    const int signal = received.load(std::memory_order_acquire);
    if (signal == 0) return false;
    static bool logged = false;
    if (!logged) {
        logged = true;
        Log::Info(std::string("Quitting on SIG") + SignalName(signal) + "; saving first");
    }
    return true;
}

void AttachTo(Engine& engine) {
    static QuitOnSignal quitOnSignal;
    engine.AddSystem(&quitOnSignal);
}

} // namespace engine::QuitSignals
