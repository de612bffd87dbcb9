#pragma once

namespace engine {
class Engine;
} // namespace engine

namespace velkar {

// The long measured run of `velkar --bench`: after the first frame was presented, `frames` fixed
// steps of autopilot play as fast as they go (logic and physics; nothing is painted),
// watching the object count, resident memory and threads. Prints the report on stdout; returns 0
// when all stayed flat, 1 when any kept growing.
int RunBench(engine::Engine& engine, int frames, double firstFrameSinceStart, double firstFrameSinceMain,
             const char* presentedOn);

} // namespace velkar
