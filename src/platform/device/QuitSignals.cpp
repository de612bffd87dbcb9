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

extern "C" void OnQuitSignal(int signal) { received.store(signal, std::memory_order_release); }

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
    // SA_RESTART keeps reads and writes going; SA_RESETHAND lets a second signal end a stuck game.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool Received() {
    const int signal = received.load(std::memory_order_acquire);
    if (signal == 0) return false;
    static bool logged = false;
    if (!logged) {
        logged = true;
        Log::Info(std::string("Quitting on SIG") + ::sigabbrev_np(signal) + "; saving first");
    }
    return true;
}

void AttachTo(Engine& engine) {
    static QuitOnSignal quitOnSignal;
    engine.AddSystem(&quitOnSignal);
}

} // namespace engine::QuitSignals
