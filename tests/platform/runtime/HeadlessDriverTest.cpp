/*
 * Checks frame stepping by count, by seconds and until a predicate holds, comparing the engine's
 * counters with the driver's own clock.
 */
#include "RuntimeTestSupport.h"

#include "platform/runtime/Engine.h"
#include "platform/runtime/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;
namespace rt = runtime_test;

namespace {

TEST(HeadlessDriver, RunsFixedFrames) {
    Engine engine;
    HeadlessDriver driver;
    driver.RunFrames(engine, 90);
    EXPECT_EQ(engine.FrameCount(), 90);
    EXPECT_NEAR(engine.RealTime(), 1.5, 1e-5);
    EXPECT_FLOAT_EQ(engine.UnscaledDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(driver.clock().Now(), 1.5, 1e-12);
    // Zero and negative counts run nothing, so the total stays at 90.
    driver.RunFrames(engine, 0);
    driver.RunFrames(engine, -3);
    EXPECT_EQ(driver.FramesRun(), 90);

    HeadlessDriver fast(1.0 / 300);
    fast.RunSeconds(engine, 1.0);
    EXPECT_EQ(fast.FramesRun(), 300) << "a whole number of steps is not rounded up";
    // 0.0101 s at 300 steps per second is 3.03 steps; the part step costs a whole frame, giving
    // 300 + 4 = 304.
    fast.RunSeconds(engine, 0.0101);
    EXPECT_EQ(fast.FramesRun(), 304);

    // An explicit delta replaces the fixed step for this frame, moving the clock from 1.5 to 3.5.
    driver.RunFrame(engine, 2.0f);
    EXPECT_FLOAT_EQ(engine.UnscaledDeltaTime(), 2.0f);
    EXPECT_NEAR(driver.clock().Now(), 3.5, 1e-9);
    EXPECT_EQ(FixedClock(-1.0).step(), FixedClock::DefaultStep);
}

TEST(HeadlessDriver, RunUntilStopsAtTheFirstFrameThePredicateHolds) {
    Engine engine;
    auto* hook = engine.CreateObject("go")->AddComponent<rt::Hook>();
    int updates = 0;
    hook->onUpdate = [&](rt::Hook&) { ++updates; };
    HeadlessDriver driver;
    EXPECT_TRUE(driver.RunUntil(engine, [&] { return updates == 25; }, 100));
    EXPECT_EQ(engine.FrameCount(), 25);
    EXPECT_TRUE(driver.RunUntil(engine, [&] { return updates == 25; }, 100)) << "already true: no frame";
    EXPECT_EQ(engine.FrameCount(), 25);
    // A predicate that never holds uses up the limit: 25 + 10 = 35 frames.
    EXPECT_FALSE(driver.RunUntil(engine, [] { return false; }, 10));
    EXPECT_EQ(engine.FrameCount(), 35);
}

} // namespace
