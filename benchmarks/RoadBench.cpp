#include "LevelTenRun.h"

#include "track/TrackGenerator.h"
#include "track/TrackModule.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The ball's per-frame question "am I off the road?", asked of the level-ten road at points
// along the centre lines of every standing module, so that the module found last is not always
// the right one.
void BM_OffRoadCheck(benchmark::State& state) {
    benchfixture::LevelTenRun run;
    const velkar::TrackGenerator* generator = velkar::TrackGenerator::instance.get();
    if (!generator) {
        state.SkipWithError("no track generator");
        return;
    }
    std::vector<glm::vec2> points;
    for (engine::GameObject* o : run.engine.FindGameObjectsWithTag("track")) {
        const auto* module = o->GetComponent<velkar::TrackModule>();
        if (!module) continue;
        for (const glm::vec2 p : module->CenterLine) {
            const glm::vec3 w = o->transform().TransformPoint({p.x, p.y, 0.0f});
            points.emplace_back(w.x, w.y);
        }
    }
    std::size_t i = 0;
    int off = 0;
    for (auto _ : state) {
        off += generator->Road().IsOffRoad(points[i]) ? 1 : 0;
        i = (i + 1) % points.size();
    }
    state.counters["modules"] = static_cast<double>(generator->Road().Count());
    state.counters["off"] = off;
}
BENCHMARK(BM_OffRoadCheck)->Unit(benchmark::kNanosecond);

} // namespace
