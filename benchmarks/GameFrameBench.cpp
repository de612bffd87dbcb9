#include "core/MainManager.h"
#include "scenes/FrameDrawing.h"
#include "scenes/MainScene.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// The main scene at level 10 with the autopilot steering, a few seconds into a run.
struct LevelTenRun {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velkar-bench-" + std::to_string(::getpid()));
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    engine::DrawList list;

    LevelTenRun() {
        std::filesystem::create_directories(dir);
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open((dir / "prefs.json").string());
        engine::PlayerPrefs::SetInt("CurrentLevel", 10);
        engine::Random::InitState(10);
        velkar::MainSceneOptions options;
        options.autopilot = true;
        velkar::RegisterMainScene(engine, options);
        engine.LoadScene(velkar::MainSceneIndex);
        for (int i = 0; i < 240; ++i) Frame();
    }
    ~LevelTenRun() {
        engine::PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Frame() {
        engine.Step(1.0f / 60.0f);
        velkar::BuildFrame(engine, list);
    }
};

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
