/*
 * Runs each piece of work on its own thread after a wait that Stop can cut short. After registers
 * and starts the thread, which reports its end through Finished; WaitIdle watches the count that
 * Finished lowers. One mutex guards the list, the count and the stop flag, and it is released
 * while work runs or threads are joined, since an ending thread needs it to report.
 */
#include "platform/sdk/LocalWorkers.h"

#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <string>

namespace engine::sdk {

void LocalWorkers::After(std::chrono::milliseconds delay, std::function<void()> work) {
    std::list<Worker> finished;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        for (auto it = workers_.begin(); it != workers_.end();) {
            // Taken before the splice, which moves this node into the other list; the thread's
            // reference to its entry stays valid.
            const auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), workers_, it);
            it = next;
        }
        ++running_;
        // The thread takes the lock before it reads its entry, so the entry is complete by then.
        Worker& worker = workers_.emplace_back();
        worker.thread = std::thread([this, &worker, delay, work = std::move(work)] {
            {
                std::unique_lock wait(mutex_);
                // True only when stopping, so a spurious wake-up goes on waiting and an elapsed
                // delay falls through to the work.
                if (wake_.wait_for(wait, delay, [this] { return stopping_; })) {
                    Finished(worker);
                    return;
                }
            }
            work();
            std::lock_guard done(mutex_);
            Finished(worker);
        });
    }
    for (Worker& old : finished) old.thread.join();
}

bool LocalWorkers::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return running_ == 0; });
}

void LocalWorkers::Stop() {
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Swapping leaves nothing for a second Stop, such as the destructor's, to join twice.
        workers.swap(workers_);
    }
    wake_.notify_all();
    for (Worker& worker : workers) worker.thread.join();
}

std::size_t LocalWorkers::ThreadCount() {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

// Called with the lock held.
void LocalWorkers::Finished(Worker& worker) {
    worker.done = true;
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
