#include "LevelTenRun.h"

#include "platform/render/OffscreenRenderer.h"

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

void BM_GameFrameRasterised(benchmark::State& state) {
    LevelTenRun run;
    engine::OffscreenRenderer renderer(540, 960);
    for (auto _ : state) {
        renderer.Render(run.list);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameFrameRasterised)->Unit(benchmark::kMicrosecond);

} // namespace
