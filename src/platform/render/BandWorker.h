#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// One thread kept for the life of its owner that offers to do the same job once a frame, so a
// frame can be painted in two halves at once without starting a thread per frame. On a busy
// machine the thread may wake late; then the caller does the job itself instead of waiting.
class BandWorker {
public:
    explicit BandWorker(std::function<void()> job);
    ~BandWorker();
    BandWorker(const BandWorker&) = delete;
    BandWorker& operator=(const BandWorker&) = delete;

    // Offers the job for the frame; what the caller wrote before is visible to the worker.
    void Offer();
    // After the caller's own part: true when the worker has not taken the job, which is then the
    // caller's to do; otherwise waits until the worker has done it (what it wrote is then visible)
    // and returns false.
    bool TakeOrWait();

private:
    void Loop();

    std::function<void()> job_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    uint64_t offered_ = 0; // guarded by mutex_
    uint64_t frame_ = 0;   // the caller's own count of offers
    bool quit_ = false;
    std::atomic<uint64_t> taken_{0}; // the last frame whose job someone took
    std::atomic<uint64_t> done_{0};  // the last frame whose job the worker finished
    std::thread thread_;
};

} // namespace engine
