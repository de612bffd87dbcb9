#include "platform/sdk/LocalWorker.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using engine::sdk::LocalWorker;

namespace {

std::size_t ThreadsOfThisProcess() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// What the work did, in the order it did it, from whichever thread.
struct Journal {
    void Add(const std::string& entry) {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries() {
        std::lock_guard lock(mutex);
        return entries;
    }
    std::mutex mutex;
    std::vector<std::string> entries;
};

} // namespace

// A session asks for thousands of answers; they all come from the one thread, earliest due first and
// in asking order among equal delays, whichever thread asked.
TEST(LocalWorker, OneThreadDoesAllTheWorkInDueOrder) {
    LocalWorker worker("Test worker");
    Journal journal;
    const std::size_t before = ThreadsOfThisProcess();
    worker.After(60ms, [&] { journal.Add("late"); });
    worker.After(30ms, [&] { journal.Add("middle 1"); });
    worker.After(30ms, [&] { journal.Add("middle 2"); });
    worker.After(0ms, [&] { journal.Add("first"); });
    std::atomic<int> many{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t) {
        askers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) worker.After(std::chrono::milliseconds(i % 40), [&] { ++many; });
        });
    }
    for (std::thread& asker : askers) asker.join();
    EXPECT_LE(ThreadsOfThisProcess(), before) << "no thread per piece of work";
    ASSERT_TRUE(worker.WaitIdle(10s));
    EXPECT_EQ(many.load(), 2000);
    std::vector<std::string> order = journal.Entries();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "middle 1", "middle 2", "late"}));
}

// Stopping ends the thread after the piece in progress; what is left is dropped or done at once,
// as the owner asked, and nothing asked for afterwards is done.
TEST(LocalWorker, StoppingDropsOrFinishesTheRest) {
    for (const LocalWorker::AtStop atStop : {LocalWorker::AtStop::Drop, LocalWorker::AtStop::Finish}) {
        const bool finishes = atStop == LocalWorker::AtStop::Finish;
        SCOPED_TRACE(finishes ? "finish" : "drop");
        Journal journal;
        LocalWorker worker("Test worker", nullptr, atStop);
        worker.After(600s, [&] { journal.Add("b"); });
        worker.After(300s, [&] { journal.Add("a"); });
        worker.Stop();
        EXPECT_EQ(journal.Entries(), finishes ? (std::vector<std::string>{"a", "b"}) : std::vector<std::string>{});
        worker.After(0ms, [&] { journal.Add("after"); });
        EXPECT_TRUE(worker.WaitIdle(100ms));
        EXPECT_EQ(journal.Entries().size(), finishes ? 2u : 0u);
    }
}

// On an engine's clock the delay is the engine's real time, however fast the frames go, and the
// work is done within the frame that reaches it; work asked for between frames waits for the next.
TEST(LocalWorker, OnAClockWorkIsDoneInTheFrameThatReachesItsDelay) {
    engine::Engine engine;
    LocalWorker worker("Test worker", &engine);
    Journal journal;
    worker.After(10s, [&] {
        journal.Add("ten seconds");
        // Asked for by the work itself, with no delay: done in the same frame.
        worker.After(0ms, [&] { journal.Add("follow-up"); });
    });
    for (int second = 1; second < 10; ++second) {
        engine.Step(1.0f);
        ASSERT_TRUE(journal.Entries().empty()) << "after " << second << " s of the engine's time";
    }
    engine.Step(1.0f);
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"ten seconds", "follow-up"}));

    worker.After(0ms, [&] { journal.Add("between frames"); });
    EXPECT_TRUE(worker.WaitIdle(50ms)) << "nothing is due before the next frame";
    EXPECT_EQ(journal.Entries().size(), 2u);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(journal.Entries().back(), "between frames");
}

// Work that throws is logged, and the work after it still gets done.
TEST(LocalWorker, FailingWorkIsLoggedAndTheNextGoesOn) {
    engine::Log::Capture log;
    LocalWorker worker("Test worker");
    std::atomic<bool> next{false};
    worker.After(0ms, [] { throw std::runtime_error("disk on fire"); });
    worker.After(1ms, [&] { next = true; });
    ASSERT_TRUE(worker.WaitIdle(10s));
    EXPECT_TRUE(next.load());
    EXPECT_TRUE(log.Contains("Test worker: a piece of work failed: disk on fire"));
}

// Out of threads (here: an unprivileged user allowed no more processes), the worker says so and
// does its work on the main thread: in the clock's frames, in the frames of the engine current at
// its making, or at once where neither is. Played in a child process, which alone loses its threads.
TEST(LocalWorker, WithoutAThreadTheWorkIsDoneOnTheMainThread) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string failures;
        const auto check = [&failures](bool holds, const char* what) {
            if (!holds) failures += std::string(what) + "; ";
        };
        const rlimit none{0, 0};
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::setrlimit(RLIMIT_NPROC, &none) != 0) {
            failures = "SKIP";
        } else {
            engine::Log::Capture log;
            const std::thread::id main = std::this_thread::get_id();
            bool onMain = true;
            int done = 0;
            const auto work = [&] {
                ++done;
                onMain = onMain && std::this_thread::get_id() == main;
            };
            {
                engine::Engine clock;
                LocalWorker worker("Clocked worker", &clock);
                check(!worker.HasThread(), "the clocked worker has a thread");
                worker.After(500ms, work);
                clock.Step(0.25f);
                check(done == 0, "done before its delay");
                clock.Step(0.25f);
                check(done == 1, "not done in the frame that reaches its delay");
            }
            {
                engine::Engine current;
                LocalWorker worker("Wall worker");
                worker.After(0ms, work);
                check(done == 1, "done before a frame");
                current.Step(0.0f);
                check(done == 2, "not done in the current engine's frame");
            }
            {
                LocalWorker worker("Lone worker");
                worker.After(60s, work);
                check(done == 3, "not done at once without an engine");
            }
            check(onMain, "done off the main thread");
            check(log.ContainsPart("Clocked worker: cannot start its thread ("), "no log line on the failed start");
        }
        const std::string report = failures.empty() ? "OK" : failures;
        [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        // Leaves at once: the leak checker at a normal exit would want a thread of its own.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status) << " (" << report << ")";
    if (report == "SKIP") GTEST_SKIP() << "this machine does not let a process drop to another user";
    EXPECT_EQ(report, "OK");
}
