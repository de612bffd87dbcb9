#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace engine::sdk {

// The one thread of a stand-in, which does each piece of work asked of it after its delay, earliest
// due first and in asking order among equals, as an SDK answers from a thread of its own. However
// long a session runs and however much is asked, the stand-in holds one thread.
//
// Given a `clock`, the delays are counted in that engine's real time, and the work that has come
// due is done at the first frame past it, before the frame goes on (the frame waits for it, two
// seconds at most), so a run on a fixed step gets its answers at the same frames every time.
// Without one they are counted on the wall clock.
//
// When the thread cannot be started, that is logged and the work is done on the main thread
// instead: in the frames of the clock, or of the engine current at construction, once it is due;
// with neither, at once where it is asked for. Work that throws is logged and the next goes on.
//
// After() from any thread; the rest from the thread that made the worker.
class LocalWorker {
public:
    // What Stop() does with work not done yet: drops it, or does it at once, delays skipped
    // (for work that must not be lost, such as a ledger's writes).
    enum class AtStop : uint8_t { Drop, Finish };

    // `name` introduces its log lines.
    explicit LocalWorker(std::string name, Engine* clock = nullptr, AtStop atStop = AtStop::Drop);
    ~LocalWorker();
    LocalWorker(const LocalWorker&) = delete;
    LocalWorker& operator=(const LocalWorker&) = delete;

    void After(std::chrono::milliseconds delay, std::function<void()> work);
    // Waits at most `limit` until nothing due is left to do; false when something still is. On a
    // clock, work waiting for a frame is not due yet and is not waited for.
    bool WaitIdle(std::chrono::milliseconds limit);
    // Ends the thread after the piece in progress, doing or dropping the rest as `atStop` says;
    // work asked for afterwards is dropped.
    void Stop();
    // Whether the work is done on the worker's own thread (false once starting it failed).
    bool HasThread() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

// How long a stand-in waits before it answers: the setting `key` in milliseconds, 0 to 600000;
// `fallback` with a warning when the value is out of that range, and silently when the key is missing.
std::chrono::milliseconds DelaySetting(std::string_view key, std::chrono::milliseconds fallback);

} // namespace engine::sdk
