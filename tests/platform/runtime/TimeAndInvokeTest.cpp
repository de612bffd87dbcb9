#include "RuntimeTestSupport.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace engine;
namespace rt = runtime_test;

namespace {

struct Timer : Component {
    std::vector<int64_t> fired;
    void Fire() { fired.push_back(Time::frameCount()); }
    void Refresh() { fired.push_back(Time::frameCount()); }
    void Fail() { throw std::runtime_error("no gems"); }
};

TEST(EngineTime, TimeScaleStopsGameTimeButNotRealTime) {
    Engine engine;
    HeadlessDriver driver;
    driver.RunFrames(engine, 60);
    EXPECT_NEAR(engine.Time(), 1.0, 1e-5);
    EXPECT_NEAR(engine.RealTime(), 1.0, 1e-5);
    EXPECT_EQ(engine.FrameCount(), 60);

    Time::SetTimeScale(0.0f);
    driver.RunFrames(engine, 30);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5, 1e-5);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_EQ(Time::frameCount(), 90);

    engine.SetTimeScale(2.0f);
    driver.RunFrames(engine, 30);
    EXPECT_NEAR(engine.Time(), 2.0, 1e-5);
    engine.SetTimeScale(-1.0f);
    EXPECT_EQ(engine.TimeScale(), 0.0f);
}

// A stall longer than maximumDeltaTime moves game time by the clamp only; real time moves fully.
TEST(EngineTime, LongFramesAreClampedInGameTimeOnly) {
    Engine engine;
    engine.maximumDeltaTime = 1.0f / 3.0f;
    engine.Step(1.0f);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(engine.UnscaledDeltaTime(), 1.0f);
    EXPECT_NEAR(engine.RealTime(), 1.0, 1e-9);
    engine.SetTimeScale(0.5f);
    engine.Step(2.0f);
    EXPECT_FLOAT_EQ(engine.DeltaTime(), 1.0f / 6.0f);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        engine.Step(bad);
        EXPECT_EQ(engine.DeltaTime(), 0.0f);
        EXPECT_NEAR(engine.RealTime(), 3.0, 1e-6);
    }
    engine.SetTargetFrameRate(300);
    EXPECT_EQ(engine.TargetFrameRate(), 300);
}

// A delayed call is due at (game time when scheduled) + seconds and runs in the first later frame
// whose game time reaches that. Game time already includes a frame's own duration while the frame
// runs, so at 60 fps a 1.5 s call made before the first frame runs in frame 90, and one made in
// frame 1 (a Start, say) runs in frame 91. Float frame lengths that land a hair short (1/50 s)
// still count as reaching the due time.
TEST(EngineInvoke, DelayedCallFrames) {
    struct Case {
        double step;
        int64_t scheduledIn; // 0: before the first frame
        float seconds;
        int64_t expectedFrame;
    };
    const Case cases[] = {
        {1.0 / 60, 0, 1.5f, 90}, {1.0 / 60, 1, 1.5f, 91}, {1.0 / 60, 0, 0.2f, 12},  {1.0 / 60, 30, 2.0f, 150},
        {1.0 / 50, 0, 1.5f, 75}, {1.0 / 300, 0, 2.0f, 600}, {1.0 / 60, 0, 0.0f, 1}, {1.0 / 60, 5, 0.0f, 6},
    };
    for (const Case& c : cases) {
        Engine engine;
        GameObject* go = engine.CreateObject("timer");
        auto* timer = go->AddComponent<Timer>();
        auto schedule = [&] { timer->Invoke(&Timer::Fire, "Fire", c.seconds); };
        if (c.scheduledIn == 0) schedule();
        go->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
            if (engine.FrameCount() == c.scheduledIn) schedule();
        };
        HeadlessDriver driver(c.step);
        driver.RunFrames(engine, static_cast<int>(c.expectedFrame) + 30);
        EXPECT_EQ(timer->fired, std::vector<int64_t>{c.expectedFrame})
            << "step 1/" << std::lround(1.0 / c.step) << ", scheduled in frame " << c.scheduledIn << ", "
            << c.seconds << " s";
    }
}

TEST(EngineInvoke, RepeatingCallsAndCancellation) {
    Engine engine;
    auto* timer = engine.CreateObject("timer")->AddComponent<Timer>();
    timer->InvokeRepeating(&Timer::Refresh, "Refresh", 1.0f, 2.0f);
    timer->Invoke(&Timer::Fire, "Fire", 10.0f);
    EXPECT_TRUE(timer->IsInvoking("Refresh"));
    EXPECT_FALSE(timer->IsInvoking("Other"));
    HeadlessDriver driver;
    driver.RunFrames(engine, 301);
    EXPECT_EQ(timer->fired, (std::vector<int64_t>{60, 180, 300}));

    timer->CancelInvoke("Refresh");
    EXPECT_FALSE(timer->IsInvoking("Refresh"));
    EXPECT_TRUE(timer->IsInvoking("Fire"));
    EXPECT_TRUE(timer->IsInvoking());
    driver.RunFrames(engine, 300);
    EXPECT_EQ(timer->fired, (std::vector<int64_t>{60, 180, 300, 600})) << "only the 10 s call ran since";
    EXPECT_FALSE(timer->IsInvoking("Fire")) << "a one-off call is over once it ran";

    timer->InvokeRepeating(&Timer::Refresh, "Refresh", 0.5f, 0.5f);
    timer->Invoke(&Timer::Fire, "Fire", 0.5f);
    timer->CancelInvoke();
    EXPECT_FALSE(timer->IsInvoking());
    driver.RunFrames(engine, 60);
    EXPECT_EQ(timer->fired.size(), 4u);
    EXPECT_EQ(engine.InvokeCount(), 0u);
}

TEST(EngineInvoke, GameTimeHoldsCallsAndDestroyedOwnersDropThem) {
    Engine engine;
    auto* timer = engine.CreateObject("timer")->AddComponent<Timer>();
    timer->Invoke(&Timer::Fire, "Fire", 1.0f);
    HeadlessDriver driver;
    driver.RunFrames(engine, 30);
    engine.SetTimeScale(0.0f);
    driver.RunFrames(engine, 600);
    EXPECT_TRUE(timer->fired.empty()) << "a stopped clock holds the call";
    engine.SetTimeScale(1.0f);
    driver.RunFrames(engine, 30);
    EXPECT_EQ(timer->fired, std::vector<int64_t>{660});

    auto* doomed = engine.CreateObject("doomed")->AddComponent<Timer>();
    doomed->InvokeRepeating(&Timer::Fire, "Fire", 0.1f, 0.1f);
    Ref<Timer> doomedRef(doomed);
    engine.Destroy(&doomed->gameObject());
    driver.RunFrames(engine, 60);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(engine.InvokeCount(), 0u);
}

// A call that schedules calls (a retry chain) and one that throws do not upset the rest.
TEST(EngineInvoke, CallsThatScheduleOrThrow) {
    Engine engine;
    auto* timer = engine.CreateObject("timer")->AddComponent<Timer>();
    int chain = 0;
    std::function<void()> again = [&] {
        if (++chain < 3) timer->InvokeFunction("Retry", again, 0.0f, -1.0f);
    };
    timer->InvokeFunction("Retry", again, 0.0f, -1.0f);
    timer->Invoke(&Timer::Fail, "Fail", 0.0f);
    timer->Invoke(&Timer::Fire, "Fire", 0.0f);
    Log::Capture capture;
    HeadlessDriver driver;
    driver.RunFrames(engine, 1);
    EXPECT_EQ(chain, 1) << "a call made by a call waits for a later frame";
    EXPECT_TRUE(capture.Contains("Exception in delayed call Fail of timer: no gems"));
    EXPECT_EQ(timer->fired, std::vector<int64_t>{1});
    driver.RunFrames(engine, 5);
    EXPECT_EQ(chain, 3);
}

// A repeating call that cancels itself and a later one of its owner; a component removed on its
// own, its object staying, takes its pending calls with it.
TEST(EngineInvoke, CallsCancelledFromInsideAndWithTheirComponent) {
    Engine engine;
    GameObject* object = engine.CreateObject("timer");
    auto* timer = object->AddComponent<Timer>();
    int runs = 0;
    timer->InvokeFunction("Tick", [&] {
        ++runs;
        timer->CancelInvoke("Tick");
        timer->CancelInvoke("Fire");
    }, 0.1f, 0.1f);
    timer->Invoke(&Timer::Fire, "Fire", 0.5f);
    HeadlessDriver driver;
    driver.RunFrames(engine, 60);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(timer->fired.empty());
    EXPECT_FALSE(timer->IsInvoking());
    EXPECT_EQ(engine.InvokeCount(), 0u);

    auto* other = object->AddComponent<Timer>();
    other->InvokeRepeating(&Timer::Fire, "Fire", 0.1f, 0.1f);
    timer->Invoke(&Timer::Fire, "Fire", 0.2f);
    engine.Destroy(other);
    driver.RunFrames(engine, 30);
    EXPECT_EQ(timer->fired.size(), 1u) << "the staying component's call still runs";
    EXPECT_EQ(engine.InvokeCount(), 0u);
}

} // namespace
