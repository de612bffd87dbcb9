/*
 * Feeds Engine::Step with lengths taken from the fixed clock, so clock time and frame count
 * advance together.
 */
#include "platform/runtime/HeadlessDriver.h"

#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

void HeadlessDriver::RunFrames(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.Step(clock_.Tick());
        ++framesRun_;
    }
}

bool HeadlessDriver::RunUntil(Engine& engine, const std::function<bool()>& predicate, int maxFrames) {
    if (predicate()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        engine.Step(clock_.Tick());
        ++framesRun_;
        if (predicate()) return true;
    }
    return false;
}

void HeadlessDriver::RunSeconds(Engine& engine, double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) return;
    // A hair under a whole number of steps counts as that number, not one more.
    const double frames = std::ceil(seconds / clock_.step() - 1e-9);
    // The cap keeps the conversion to int in range. With a step of 0.5, 1.2 seconds is 2.4 steps
    // and runs 3 frames.
    RunFrames(engine, static_cast<int>(std::min(frames, 1e9)));
}

void HeadlessDriver::RunFrame(Engine& engine, float realDelta) {
    // Advance turns a negative length into 0.
    engine.Step(clock_.Advance(realDelta));
    ++framesRun_;
}

} // namespace engine
