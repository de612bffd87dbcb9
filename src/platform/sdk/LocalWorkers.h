#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <thread>

namespace engine::sdk {

// Threads that run one piece of work each after a delay, as an SDK answers from threads of its
// own. Stopping wakes the waiting ones, which then skip their work, and joins them all; work
// asked for after that is dropped. Threads that have finished are joined when more work comes, so
// a long session does not pile them up. Any thread.
class LocalWorkers {
public:
    ~LocalWorkers() { Stop(); }

    void After(std::chrono::milliseconds delay, std::function<void()> work);
    // Waits at most `limit` for every piece started so far to finish; false when some still run.
    bool WaitIdle(std::chrono::milliseconds limit);
    void Stop();
    // Threads started and not yet joined.
    std::size_t ThreadCount();

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    void Finished(Worker& worker);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::list<Worker> workers_;
    int running_ = 0;
    bool stopping_ = false;
};

// How long a stand-in waits before it answers: the setting `key` in milliseconds, 0 to 600000;
// `fallback` with a warning when the value is out of that range, and silently when the key is missing.
std::chrono::milliseconds DelaySetting(std::string_view key, std::chrono::milliseconds fallback);

} // namespace engine::sdk
