#include "RuntimeTestSupport.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace engine;
namespace rt = runtime_test;

namespace {

// Notices from several SDK threads: all applied on the main thread, each thread's in its own
// order, and all of them before a pause notice that was raised after them.
TEST(MainThreadQueue, PostsFromThreadsRunInOrderBeforePauseNotices) {
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    Engine engine;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> lastSeen(kThreads, -1);
    int applied = 0;
    bool outOfOrder = false;
    bool offMainThread = false;
    int appliedWhenPaused = -1;
    engine.AddPauseListener([&](bool paused) {
        if (paused) appliedWhenPaused = applied;
    });

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                engine.MainThread().Post([&, t, i] {
                    offMainThread |= std::this_thread::get_id() != mainThread;
                    outOfOrder |= lastSeen[static_cast<std::size_t>(t)] != i - 1;
                    lastSeen[static_cast<std::size_t>(t)] = i;
                    ++applied;
                });
            }
        });
    }
    for (auto& th : threads) th.join();
    std::thread([&] { engine.NotifyPause(true); }).join();
    EXPECT_EQ(applied, 0) << "nothing runs before the frame drains the queue";
    engine.Step(1.0f / 60);
    EXPECT_EQ(applied, kThreads * kPosts);
    EXPECT_EQ(appliedWhenPaused, kThreads * kPosts);
    EXPECT_FALSE(outOfOrder);
    EXPECT_FALSE(offMainThread);
    EXPECT_TRUE(engine.MainThread().Empty());
}

// An ad thread that sets a reward and then resumes the application, at any moment relative to the
// frames: the resume must never be handled before the reward is applied.
TEST(MainThreadQueue, RewardPostedBeforeAResumeIsAppliedFirst) {
    Engine engine;
    std::atomic<int> rounds{0};
    int rewardsApplied = 0;
    int resumesSeen = 0;
    int resumesBeforeReward = 0;
    engine.AddPauseListener([&](bool paused) {
        if (paused) return;
        ++resumesSeen;
        if (rewardsApplied < resumesSeen) ++resumesBeforeReward;
    });
    constexpr int kRounds = 300;
    // Both sides give up at the same moment, so neither can be left waiting for the other.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<bool> stop{false};
    const auto giveUp = [&] { return stop.load(std::memory_order_acquire) || std::chrono::steady_clock::now() > deadline; };
    std::thread adThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The ad pauses the application while it shows, then rewards and resumes it.
            engine.NotifyPause(true);
            engine.MainThread().Post([&] { ++rewardsApplied; });
            engine.NotifyPause(false);
            while (rounds.load(std::memory_order_acquire) <= i) {
                if (giveUp()) return;
                std::this_thread::yield();
            }
        }
    });
    HeadlessDriver driver;
    while (resumesSeen < kRounds && !giveUp()) {
        const int before = resumesSeen;
        driver.RunFrames(engine, 1);
        if (resumesSeen > before) rounds.fetch_add(1, std::memory_order_release);
    }
    stop.store(true, std::memory_order_release);
    adThread.join();
    EXPECT_EQ(resumesSeen, kRounds) << "the rounds did not finish within a minute";
    EXPECT_EQ(resumesBeforeReward, 0);
}

TEST(MainThreadQueue, FailingWorkIsLoggedAndTheRestRuns) {
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("purchase record unreadable"); });
    queue.Post(nullptr);
    queue.Post([&] {
        ran.push_back(3);
        queue.Post([&] { ran.push_back(4); }); // waits for the next drain
    });
    Log::Capture capture;
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(capture.Contains("Exception in main-thread work: purchase record unreadable"));
    EXPECT_FALSE(queue.Empty());
    queue.Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

} // namespace
