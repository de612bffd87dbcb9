#include "platform/render/FrameTimes.h"

#include <gtest/gtest.h>

using namespace engine;

// A run of 60 Hz frames with one slow frame in the first second and one after it: the slow frame
// of the start-up is not held against the run, the later one is.
TEST(FrameTimes, WorkAndIntervalsAreTakenBetweenWaits) {
    FrameTimes::Reset();
    EXPECT_EQ(FrameTimes::Report(), "");
    double t = 100.0;
    FrameTimes::WaitBegins(t); // before the first frame: no work of a frame to count
    FrameTimes::WaitEnds(t);
    const double frame = 1.0 / 60;
    for (int i = 0; i < 180; ++i) {
        const double work = i == 10 || i == 120 ? 0.050 : 0.004;
        FrameTimes::WaitBegins(t + work);
        t += std::max(work, frame);
        FrameTimes::WaitEnds(t);
    }
    const FrameTimes::Summary s = FrameTimes::Summarise();
    EXPECT_EQ(s.frames, 180);
    EXPECT_NEAR(s.seconds, 178 * frame + 0.100, 1e-6);
    EXPECT_NEAR(s.medianWorkMs, 4.0, 1e-3);
    EXPECT_NEAR(s.longestWorkMs, 50.0, 1e-3);
    EXPECT_EQ(s.intervalsOver33Ms, 1);
    EXPECT_NEAR(s.longestIntervalMs, 50.0, 1e-3);
    EXPECT_NEAR(s.longestIntervalAt, 10 * frame + 0.050 + 109 * frame, 1e-6);
    EXPECT_NE(FrameTimes::Report().find("180 frames"), std::string::npos);
    FrameTimes::Reset();
    EXPECT_EQ(FrameTimes::Summarise().frames, 0);
}

// Painting and hand-over are counted once for each timed frame: a present before the first wait
// (the boot's) and a second present within one frame leave the figures as they were.
TEST(FrameTimes, PresentsAreSplitIntoPaintingAndHandOver) {
    FrameTimes::Reset();
    double t = 50.0;
    FrameTimes::Presented(t, t + 0.5, t + 0.9); // no wait has ended yet
    FrameTimes::WaitBegins(t);
    FrameTimes::WaitEnds(t);
    const double frame = 1.0 / 60;
    for (int i = 0; i < 100; ++i) {
        const double paint = i == 40 ? 0.020 : 0.002, handOver = i == 70 ? 0.009 : 0.001;
        FrameTimes::Presented(t, t + paint, t + paint + handOver);
        if (i % 10 == 0) FrameTimes::Presented(t, t + 0.5, t + 0.9);
        FrameTimes::WaitBegins(t + paint + handOver);
        t += frame;
        FrameTimes::WaitEnds(t);
    }
    const FrameTimes::Summary s = FrameTimes::Summarise();
    EXPECT_EQ(s.frames, 100);
    EXPECT_EQ(s.presented, 100);
    EXPECT_NEAR(s.medianPaintMs, 2.0, 1e-3);
    EXPECT_NEAR(s.slowestPaintMs, 20.0, 1e-3);
    EXPECT_NEAR(s.medianHandOverMs, 1.0, 1e-3);
    EXPECT_NEAR(s.slowestHandOverMs, 9.0, 1e-3);
    EXPECT_NE(FrameTimes::Report().find("100 presented: painting median 2.000 ms, 99th percentile 20.000 ms; "
                                        "hand-over median 1.000 ms, 99th percentile 9.000 ms"),
              std::string::npos);
    FrameTimes::Reset();
}
