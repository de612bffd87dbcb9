#include "LevelTenBareWorld.h"
#include "LevelTenRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using benchfixture::LevelTenBareWorld;
using benchfixture::LevelTenRun;

// The level-ten physics alone on bare Box2D, for its own figure next to the frame's.
void BM_LevelTenBox2DBareStep(benchmark::State& state) {
    LevelTenRun run;
    LevelTenBareWorld bare(run);
    for (auto _ : state) bare.Step();
    state.counters["bodies"] = bare.BodyCount();
}
BENCHMARK(BM_LevelTenBox2DBareStep)->Unit(benchmark::kMicrosecond);

// One whole frame: logic, physics and the draw list. `ratio` is its mean over the mean bare Box2D
// step of the same scene, timed just after for as many frames, so both see the same machine state.
void BM_GameFrameHeadless(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    LevelTenRun run;
    LevelTenBareWorld bare(run);
    const auto frameStart = Clock::now();
    for (auto _ : state) {
        run.Frame();
        benchmark::DoNotOptimize(run.list.world.data());
    }
    const auto frameEnd = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) bare.Step();
    const auto bareEnd = Clock::now();
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double frameUs = std::chrono::duration<double, std::micro>(frameEnd - frameStart).count() / frames;
    const double bareUs = std::chrono::duration<double, std::micro>(bareEnd - frameEnd).count() / frames;
    state.counters["objects"] = static_cast<double>(run.engine.ObjectCount());
    state.counters["components"] = static_cast<double>(run.engine.ComponentCount());
    state.counters["worldItems"] = static_cast<double>(run.list.world.size());
    state.counters["bare_us"] = bareUs;
    state.counters["ratio"] = bareUs > 0.0 ? frameUs / bareUs : 0.0;
}
BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
