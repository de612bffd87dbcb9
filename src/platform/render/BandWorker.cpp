#include "platform/render/BandWorker.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

BandWorker::BandWorker(std::function<void()> job) : job_(std::move(job)), thread_([this] { Loop(); }) {}

BandWorker::~BandWorker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BandWorker::Offer() {
    {
        std::lock_guard lock(mutex_);
        offered_ = ++frame_;
    }
    wake_.notify_one();
}

bool BandWorker::TakeOrWait() {
    uint64_t expected = frame_ - 1;
    if (taken_.compare_exchange_strong(expected, frame_, std::memory_order_acq_rel)) return true;
    // The worker is at it and, having started about when the caller did, is nearly through: a
    // short spin spares the sleep and wake-up of a blocking wait.
    for (int i = 0; i < 200 && done_.load(std::memory_order_acquire) < frame_; ++i) {
#if defined(__SSE2__)
        _mm_pause();
#endif
    }
    if (done_.load(std::memory_order_acquire) >= frame_) return false;
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_.load(std::memory_order_acquire) >= frame_; });
    return false;
}

void BandWorker::Loop() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return offered_ != seen || quit_; });
        if (quit_) return;
        seen = offered_;
        lock.unlock();
        // An offer found late, after the caller took the job itself, is let go.
        uint64_t expected = seen - 1;
        if (taken_.compare_exchange_strong(expected, seen, std::memory_order_acq_rel)) {
            job_();
            lock.lock();
            done_.store(seen, std::memory_order_release);
            finished_.notify_one();
            continue;
        }
        lock.lock();
    }
}

} // namespace engine
