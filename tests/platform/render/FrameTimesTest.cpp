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
