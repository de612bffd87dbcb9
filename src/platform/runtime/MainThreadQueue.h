#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work posted from any thread and run on the main thread, in posting order, when the frame drains it.
class MainThreadQueue {
public:
    void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the next drain.
    void Drain();
    bool Empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    // Set under the lock whenever work is posted, so that a frame with nothing posted (nearly
    // all of them) takes no lock.
    std::atomic<bool> posted_{false};
};

} // namespace engine
