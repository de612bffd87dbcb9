#include "platform/render/FramePacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

TEST(FramePacer, KeepsToTheDisplayUnlessToldNotToWait) {
    struct Case {
        int target;
        int refresh;
        bool waitForDisplay;
        double fps;
    };
    const Case cases[] = {
        {300, 60, true, 60},    // the game's target is far above what a 60 Hz display shows
        {300, 144, true, 144},
        {30, 144, true, 30},    // a target below the display's rate is kept
        {300, 0, true, 60},     // the display's rate unknown (a virtual X server)
        {0, 75, true, 75},      // no target: the display's rate
        {300, 60, false, 300},  // --no-vsync: the target alone
        {0, 0, false, 60},
        {-1, -5, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " fps target, " + std::to_string(c.refresh) + " Hz" +
                     (c.waitForDisplay ? "" : ", no wait"));
        EXPECT_DOUBLE_EQ(FramePacer::Interval(c.target, c.refresh, c.waitForDisplay), 1.0 / c.fps);
    }
}

// Frames start on the beat whatever each frame cost and however long the sleep overran. A frame a
// little late starts at once and the beat goes on; one more than a frame late starts the beat anew.
TEST(FramePacer, StartsFramesOnABeatWithoutDriftOrCatchUpBursts) {
    const double interval = 0.01;
    FramePacer pacer(0.0);
    double now = 0.0;
    std::vector<double> starts;
    // Seconds of work in each frame; the fourth ends 1.55 frames after the next was due, the sixth 0.35.
    const double work[] = {0.002, 0.004, 0.009, 0.025, 0.002, 0.013, 0.002, 0.002};
    const double overshoot = 0.0005;
    for (double cost : work) {
        starts.push_back(now);
        now += cost;
        const double wait = pacer.WaitAfterFrame(now, interval);
        EXPECT_GE(wait, 0.0);
        if (wait > 0.0) now += wait + overshoot;
    }
    const double expected[] = {0.0, 0.0105, 0.0205, 0.0305, 0.0555, 0.066, 0.079, 0.086};
    ASSERT_EQ(starts.size(), std::size(expected));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_NEAR(starts[i], expected[i], 1e-9) << "frame " << i;
    }
}
