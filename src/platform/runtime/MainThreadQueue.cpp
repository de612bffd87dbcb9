#include "platform/runtime/MainThreadQueue.h"

#include "platform/log/Log.h"

#include <exception>
#include <string>

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
    posted_.store(true, std::memory_order_release);
}

void MainThreadQueue::Drain() {
    // Work posted just after this look waits for the next drain, as if posted a moment later.
    if (!posted_.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
        posted_.store(false, std::memory_order_relaxed);
    }
    for (auto& work : batch) {
        // One failing notice must not swallow the ones queued behind it.
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in main-thread work: ") + e.what());
        } catch (...) {
            Log::Error("Exception in main-thread work");
        }
    }
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

} // namespace engine
