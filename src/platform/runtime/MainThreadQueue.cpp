#include "platform/runtime/MainThreadQueue.h"

#include "platform/log/Log.h"

#include <exception>
#include <string>

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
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
