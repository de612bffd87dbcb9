#include "platform/runtime/MainThreadQueue.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& work : batch) work();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

} // namespace engine
