#pragma once
#include <cstdint>

namespace engine {

// A stand-in for the wall clock that moves only when told to, by a fixed step; headless runs read
// their frame lengths from it so that every run of a test sees the same times.
class FixedClock {
public:
    static constexpr double DefaultStep = 1.0 / 60.0;

    // A step that is not a positive finite number falls back to DefaultStep.
    explicit FixedClock(double step = DefaultStep) { SetStep(step); }

    double step() const { return step_; }
    void SetStep(double step) { step_ = step > 0.0 && step < 1e9 ? step : DefaultStep; }

    // Seconds since the clock was made, and the number of steps taken.
    double Now() const { return now_; }
    int64_t Ticks() const { return ticks_; }

    // Moves one step on and returns its length, as the frame duration to hand to Engine::Step.
    float Tick() {
        ++ticks_;
        now_ += step_;
        return static_cast<float>(step_);
    }
    // Moves on by an arbitrary length (a stall) and counts it as one step.
    float Advance(double seconds) {
        ++ticks_;
        if (seconds > 0.0) now_ += seconds;
        return static_cast<float>(seconds > 0.0 ? seconds : 0.0);
    }

private:
    double step_ = DefaultStep;
    double now_ = 0.0;
    int64_t ticks_ = 0;
};

} // namespace engine
