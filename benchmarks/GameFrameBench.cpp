#include "LevelTenBareWorld.h"
#include "LevelTenRun.h"

#include "track/TrackGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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

// Median time of one step over chunks of a few dozen steps, so that a chunk a context switch hit
// does not move the figure.
class ChunkTimes {
public:
    static constexpr int Steps = 64;
    void Add(std::chrono::steady_clock::duration chunk) {
        us_.push_back(std::chrono::duration<double, std::micro>(chunk).count() / Steps);
    }
    double Median() {
        if (us_.empty()) return 0.0;
        const auto mid = us_.begin() + static_cast<std::ptrdiff_t>(us_.size() / 2);
        std::nth_element(us_.begin(), mid, us_.end());
        return *mid;
    }
    std::size_t Count() const { return us_.size(); }

private:
    std::vector<double> us_;
};

// The median bare step over as many chunks as the game's figure was taken over, run just after
// it, so both see the same machine; with several worlds, the chunks go round them in turn.
double BareStepMedian(const std::vector<LevelTenBareWorld*>& worlds, std::size_t chunks) {
    ChunkTimes steps;
    for (std::size_t c = 0; c < chunks; ++c) {
        LevelTenBareWorld& bare = *worlds[c % worlds.size()];
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ChunkTimes::Steps; ++i) bare.Step();
        steps.Add(std::chrono::steady_clock::now() - start);
    }
    return steps.Median();
}

double BareStepMedian(LevelTenBareWorld& bare, std::size_t chunks) { return BareStepMedian({&bare}, chunks); }

// Times the benchmark's frames of `run` in chunks, then as many chunks of the bare worlds, and sets
// `frame_us`, `bare_us` and their `ratio`, each the median over its chunks, and `bodies`, the
// game's mean body count at the chunks' ends; returns `frame_us`.
double TimeFrames(benchmark::State& state, LevelTenRun& run, const std::vector<LevelTenBareWorld*>& bare) {
    using Clock = std::chrono::steady_clock;
    ChunkTimes frames;
    int inChunk = 0;
    double bodies = 0.0;
    auto chunkStart = Clock::now();
    for (auto _ : state) {
        run.Frame();
        if (++inChunk == ChunkTimes::Steps) {
            const auto now = Clock::now();
            frames.Add(now - chunkStart);
            bodies += run.physics.BodyCount();
            chunkStart = Clock::now();
            inChunk = 0;
        }
    }
    const double frameUs = frames.Median();
    const double bareUs = BareStepMedian(bare, frames.Count());
    state.counters["frame_us"] = frameUs;
    state.counters["bare_us"] = bareUs;
    state.counters["ratio"] = bareUs > 0.0 ? frameUs / bareUs : 0.0;
    state.counters["bodies"] = frames.Count() > 0 ? bodies / static_cast<double>(frames.Count()) : 0.0;
    return frameUs;
}

// One whole frame of headless play: logic and physics (nothing is painted, so no draw list).
// `ratio` is its median over the median bare Box2D step of the same scene, each taken over chunks
// of steps; the bare world runs as many chunks just after the frames, so both see the same machine.
void BM_GameFrameHeadless(benchmark::State& state) {
    LevelTenRun run;
    LevelTenBareWorld bare(run);
    TimeFrames(state, run, {&bare});
    state.counters["objects"] = static_cast<double>(run.engine.ObjectCount());
    state.counters["components"] = static_cast<double>(run.engine.ComponentCount());
    state.counters["bareBodies"] = bare.BodyCount();
}
BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond);

// Frames of the replayed run: about thirteen minutes of play, with a copy of its physics on bare
// Box2D taken every SnapshotFrames of them.
constexpr int ReplayedFrames = 48000;
constexpr int SnapshotFrames = 4000;

// The same frame as a player plays it: a traced autopilot run is made first, then a second run from
// the same seed presses the buttons at the frames the autopilot pressed them, and only that run is
// timed, so the figure holds the game and not the pilot that steers it. `diverged` counts the
// timed frames whose ball was not where the recording had it (0: the replay played the same game).
// The bare world is the recording's physics copied at a dozen moments along the timed stretch, so
// the yardstick has the bodies the road has on average, not those of one moment; `bareBodies` is
// their mean.
void BM_GameFrameHeadlessReplayed(benchmark::State& state) {
    benchfixture::Steering steering;
    std::vector<glm::vec2> path;
    std::vector<std::unique_ptr<LevelTenBareWorld>> snapshots;
    std::size_t start = 0;
    {
        LevelTenRun recording(nullptr, true);
        start = recording.Frames();
        while (recording.Frames() < start + ReplayedFrames + 1) {
            if ((recording.Frames() - start) % SnapshotFrames == 0) {
                snapshots.push_back(std::make_unique<LevelTenBareWorld>(recording));
            } else {
                recording.Frame();
            }
        }
        steering = std::move(recording.steering);
        path = std::move(recording.ballPath);
    }
    std::vector<LevelTenBareWorld*> bare;
    double bodies = 0.0;
    for (const auto& snapshot : snapshots) {
        bare.push_back(snapshot.get());
        bodies += snapshot->BodyCount();
    }
    LevelTenRun run(&steering, true);
    run.ballPath.reserve(path.size());
    while (run.Frames() < start) run.Frame();
    TimeFrames(state, run, bare);
    std::size_t diverged = 0;
    for (std::size_t i = start; i < run.ballPath.size() && i < path.size(); ++i) diverged += run.ballPath[i] != path[i];
    state.counters["diverged"] = static_cast<double>(diverged);
    state.counters["bareBodies"] = bodies / static_cast<double>(bare.size());
}
BENCHMARK(BM_GameFrameHeadlessReplayed)->Iterations(ReplayedFrames)->Unit(benchmark::kMicrosecond);

// The picture of a frame that is painted: the world's sprites placed, every canvas and the toast.
// The scene plays a frame before each build, so placements change as in play; `build_us` is the
// build's own median over chunks of builds, and `x_bare_step` its ratio to the bare Box2D step.
void BM_BuildFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    LevelTenRun run;
    LevelTenBareWorld bare(run);
    run.Draw();
    ChunkTimes builds;
    Clock::duration inChunk{};
    int built = 0;
    for (auto _ : state) {
        run.Frame();
        const auto start = Clock::now();
        run.Draw();
        inChunk += Clock::now() - start;
        benchmark::DoNotOptimize(run.list.world.data());
        if (++built == ChunkTimes::Steps) {
            builds.Add(inChunk);
            inChunk = {};
            built = 0;
        }
    }
    const double buildUs = builds.Median(), bareUs = BareStepMedian(bare, builds.Count());
    state.counters["worldItems"] = static_cast<double>(run.list.world.size());
    state.counters["screenItems"] = static_cast<double>(run.list.screen.size());
    state.counters["build_us"] = buildUs;
    state.counters["x_bare_step"] = bareUs > 0.0 ? buildUs / bareUs : 0.0;
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Laying one road module ahead at level ten, as a passed gate does: the draw from the pool, the
// module's objects and colliders made from its template, the gems and shield placed on it. The
// frames between two lays (untimed) let the fades run, so the road stays as long as in play.
void BM_LayOneModule(benchmark::State& state) {
    LevelTenRun run;
    velkar::TrackGenerator* generator = velkar::TrackGenerator::instance.get();
    if (!generator) {
        state.SkipWithError("the scene has no track generator");
        return;
    }
    for (auto _ : state) {
        generator->SetNextModule(false);
        state.PauseTiming();
        for (int i = 0; i < 40; ++i) run.Frame();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(run.engine.ObjectCount());
}
BENCHMARK(BM_LayOneModule)->Unit(benchmark::kMicrosecond);

} // namespace
