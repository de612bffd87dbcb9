#include "platform/device/QuitSignals.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <csignal>
#include <cstring>
#include <string>

namespace engine::QuitSignals {
namespace {

volatile std::sig_atomic_t received = 0; // the signal's number

extern "C" void OnQuitSignal(int signal) { received = signal; }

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
    if (received == 0) return false;
    static bool logged = false;
    if (!logged) {
        logged = true;
        Log::Info(std::string("Quitting on SIG") + ::sigabbrev_np(received) + "; saving first");
    }
    return true;
}

void AttachTo(Engine& engine) {
    static QuitOnSignal quitOnSignal;
    engine.AddSystem(&quitOnSignal);
}

} // namespace engine::QuitSignals
