#include "platform/sdk/LocalWorkers.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <string>

namespace engine::sdk {

void LocalWorkers::After(std::chrono::milliseconds delay, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    ++running_;
    threads_.emplace_back([this, delay, work = std::move(work)] {
        {
            std::unique_lock wait(mutex_);
            if (wake_.wait_for(wait, delay, [this] { return stopping_; })) {
                Finished(wait);
                return;
            }
        }
        work();
        std::unique_lock done(mutex_);
        Finished(done);
    });
}

bool LocalWorkers::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

void LocalWorkers::Stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads) thread.join();
}

void LocalWorkers::Finished(std::unique_lock<std::mutex>&) {
    if (--running_ == 0) idle_.notify_all();
}

std::chrono::milliseconds DelaySetting(std::string_view key, std::chrono::milliseconds fallback) {
    if (!Settings::Has(key)) return fallback;
    const int value = Settings::GetInt(key);
    if (value < 0 || value > 600'000) {
        Log::Warning(std::string(key) + " must be 0 to 600000 milliseconds; using " +
                     std::to_string(fallback.count()));
        return fallback;
    }
    return std::chrono::milliseconds(value);
}

} // namespace engine::sdk
