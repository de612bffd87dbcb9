#include "platform/render/BandWorker.h"

#include <gtest/gtest.h>

#include <thread>

using engine::BandWorker;

// Each frame's job is done exactly once, by whichever side gets to it, and sees what the caller
// wrote before offering it; the caller then sees what the job wrote. Yielding on some frames lets
// the worker win some and lose others.
TEST(BandWorker, EachOfferIsDoneOnceByTheWorkerOrTheCallerAndItsWritesAreSeen) {
    int input = 0, output = 0, runs = 0;
    bool onWorker = false;
    const std::thread::id caller = std::this_thread::get_id();
    BandWorker worker([&] {
        output = input * 2;
        ++runs;
        onWorker = std::this_thread::get_id() != caller;
    });
    constexpr int Frames = 2000;
    for (int frame = 1; frame <= Frames; ++frame) {
        input = frame;
        worker.Offer();
        if (frame % 3 == 0) std::this_thread::yield();
        if (worker.TakeOrWait()) {
            output = input * 2;
            ++runs;
        } else {
            ASSERT_TRUE(onWorker);
        }
        ASSERT_EQ(output, frame * 2) << "frame " << frame;
        ASSERT_EQ(runs, frame) << "frame " << frame;
    }
}

// A worker that is never asked, or asked once and dropped at once, stops cleanly.
TEST(BandWorker, StopsWhetherOrNotItWasOffered) {
    { BandWorker idle([] {}); }
    int runs = 0;
    {
        BandWorker once([&] { ++runs; });
        once.Offer();
        if (once.TakeOrWait()) ++runs;
    }
    EXPECT_EQ(runs, 1);
}
