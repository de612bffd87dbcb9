#include "LevelTenRun.h"

#include <benchmark/benchmark.h>

namespace {

using benchfixture::LevelTenRun;

void BM_GameFrameHeadless(benchmark::State& state) {
    LevelTenRun run;
    for (auto _ : state) {
        run.Frame();
        benchmark::DoNotOptimize(run.list.world.data());
    }
    state.counters["objects"] = static_cast<double>(run.engine.ObjectCount());
    state.counters["worldItems"] = static_cast<double>(run.list.world.size());
}
BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
