#include "platform/sdk/LocalWorker.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/settings/Settings.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine::sdk {
namespace {

constexpr double Never = std::numeric_limits<double>::infinity();
// How long a frame waits for the work that came due in it.
constexpr auto FrameWaitLimit = std::chrono::seconds(2);

} // namespace

struct LocalWorker::Core {
    Core(std::string n, Engine* c, AtStop s)
        : name(std::move(n)), clock(c), atStop(s), owner(std::this_thread::get_id()),
          clockNow(c ? c->RealTime() : 0.0) {}

    // Seconds on the worker's time line: the clock's real time, or the wall clock's since `epoch`.
    double Now() const {
        if (!clock) return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
        // Off the main thread the engine's own reading is not ours to take; the last frame's is.
        return std::this_thread::get_id() == owner ? clock->RealTime() : clockNow.load(std::memory_order_acquire);
    }

    // Under the lock: the latest due time the thread may do work for now. On a clock only a frame
    // hands work over, so that work asked for between frames waits for the next one.
    double LimitLocked() const {
        if (!clock) return Now();
        return releasing ? releasedUpTo : -Never;
    }
    // Under the lock: nothing in progress and nothing left that is due (on the wall clock,
    // everything asked for counts as due, since nothing but time has to happen for it).
    bool IdleLocked() const {
        if (busy) return false;
        if (jobs.empty()) return true;
        return clock && jobs.begin()->first > LimitLocked();
    }
    void JobsChangedLocked() { nextDue.store(jobs.empty() ? Never : jobs.begin()->first, std::memory_order_release); }

    void Do(std::function<void()>& work) const {
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(name + ": a piece of work failed: " + e.what());
        } catch (...) {
            Log::Error(name + ": a piece of work failed");
        }
    }

    // Takes the earliest piece and does it with the lock let go meanwhile; what it holds is
    // released before the lock is taken again.
    void DoFirst(std::unique_lock<std::mutex>& lock) {
        auto job = jobs.extract(jobs.begin());
        JobsChangedLocked();
        busy = true;
        lock.unlock();
        Do(job.mapped());
        job = {};
        lock.lock();
        busy = false;
    }

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!jobs.empty() && (stopping || jobs.begin()->first <= LimitLocked())) {
                DoFirst(lock);
                continue;
            }
            idle.notify_all();
            if (stopping) return;
            if (clock || jobs.empty()) {
                wake.wait(lock);
            } else {
                wake.wait_until(lock, epoch + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(jobs.begin()->first)));
            }
        }
    }

    // Does, on this thread, the work due by `limit`, one piece at a time.
    void DoDueHere(double limit) {
        for (;;) {
            std::unique_lock lock(mutex);
            if (jobs.empty() || jobs.begin()->first > limit) break;
            DoFirst(lock);
        }
        idle.notify_all();
    }

    // Every frame of the engine that drives the worker, on the main thread.
    void Frame(double realTime) {
        clockNow.store(realTime, std::memory_order_release);
        if (!threaded) {
            DoDueHere(clock ? realTime : Now());
            return;
        }
        // Nothing due, nearly every frame: no lock taken.
        if (nextDue.load(std::memory_order_acquire) > realTime) return;
        std::unique_lock lock(mutex);
        if (stopping) return;
        releasedUpTo = realTime;
        releasing = true;
        wake.notify_all();
        // Work that the work done now asks for with no delay is done in this frame too.
        if (!idle.wait_for(lock, FrameWaitLimit, [this] { return IdleLocked(); })) {
            Log::Warning(name + ": work due took over 2 s; the frame goes on without it");
        }
        releasing = false;
    }

    const std::string name;
    Engine* const clock;
    const AtStop atStop;
    const std::thread::id owner;
    const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
    std::atomic<double> clockNow;
    std::atomic<double> nextDue{Never}; // the earliest due time of `jobs`, for a look without the lock

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    // Due time to work; among equal times in the order asked (a multimap inserts after its equals).
    std::multimap<double, std::function<void()>> jobs;
    double releasedUpTo = -Never; // on a clock: the real time of the frame handing work over
    bool releasing = false;       // a frame is waiting for the work due by releasedUpTo
    bool busy = false;
    bool stopping = false;

    // Set on the making thread before anything else can ask for work, read there only.
    bool threaded = false;
    bool framed = false; // some engine's frames do the due work when the thread does not
    std::thread thread;
};

LocalWorker::LocalWorker(std::string name, Engine* clock, AtStop atStop)
    : core_(std::make_shared<Core>(std::move(name), clock, atStop)) {
#if !defined(__EMSCRIPTEN__)
    // A page has the one thread, so the browser build always works in the frames.
    try {
        core_->thread = std::thread([core = core_.get()] { core->Run(); });
        core_->threaded = true;
    } catch (const std::system_error& e) {
        // Out of threads or address space: the stand-in still answers, from the main thread.
        Log::Error(core_->name + ": cannot start its thread (" + e.what() + "); its work is done on the main thread");
    }
#endif
    Engine* frames = clock ? clock : core_->threaded ? nullptr : Engine::CurrentOrNull();
    if (!frames) return;
    core_->framed = true;
    // The engine keeps its listeners as long as it lives; this one goes quiet with the worker.
    frames->AddRealTimeListener([weak = std::weak_ptr<Core>(core_)](double realTime) {
        if (const auto core = weak.lock()) core->Frame(realTime);
    });
}

LocalWorker::~LocalWorker() { Stop(); }

void LocalWorker::After(std::chrono::milliseconds delay, std::function<void()> work) {
    if (!work) return;
    Core& core = *core_;
    if (!core.threaded && !core.framed) {
        core.Do(work);
        return;
    }
    {
        std::lock_guard lock(core.mutex);
        if (core.stopping) return;
        core.jobs.emplace(core.Now() + std::chrono::duration<double>(delay).count(), std::move(work));
        core.JobsChangedLocked();
    }
    core.wake.notify_all();
}

bool LocalWorker::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(core_->mutex);
    return core_->idle.wait_for(lock, limit, [this] { return core_->IdleLocked(); });
}

void LocalWorker::Stop() {
    Core& core = *core_;
    std::multimap<double, std::function<void()>> dropped;
    {
        std::lock_guard lock(core.mutex);
        if (core.stopping) return;
        core.stopping = true;
        if (core.atStop == AtStop::Drop) dropped.swap(core.jobs);
        core.JobsChangedLocked();
    }
    core.wake.notify_all();
    if (core.thread.joinable()) {
        core.thread.join();
    } else if (core.atStop == AtStop::Finish) {
        core.DoDueHere(Never);
    }
    // What the dropped work holds goes here, on the stopping thread, not under the lock.
    dropped.clear();
}

bool LocalWorker::HasThread() const { return core_->threaded; }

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
