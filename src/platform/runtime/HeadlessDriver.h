#pragma once
#include "platform/runtime/FixedClock.h"

#include <cstdint>
#include <functional>

namespace engine {

class Engine;

// Runs an engine's frames without a window or a wall clock: every frame lasts the clock's fixed
// step of real time (game time follows the engine's time scale). Tests and benchmarks use it.
class HeadlessDriver {
public:
    explicit HeadlessDriver(double step = FixedClock::DefaultStep) : clock_(step) {}

    // Runs `frames` frames (none when frames <= 0).
    void RunFrames(Engine& engine, int frames);
    // Runs frames until `predicate` holds after a frame, at most `maxFrames` of them; true when it
    // came true (at once, without a frame, if it already holds).
    bool RunUntil(Engine& engine, const std::function<bool()>& predicate, int maxFrames);
    // Runs as many frames as `seconds` of real time take, rounded up to whole frames.
    void RunSeconds(Engine& engine, double seconds);
    // One frame of an unusual length (a stall, say); the clock moves by it as well.
    void RunFrame(Engine& engine, float realDelta);

    FixedClock& clock() { return clock_; }
    const FixedClock& clock() const { return clock_; }
    int64_t FramesRun() const { return framesRun_; }

private:
    FixedClock clock_;
    int64_t framesRun_ = 0;
};

} // namespace engine
