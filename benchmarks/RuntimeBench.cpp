#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Task.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float FrameTime = 1.0f / 60.0f;

// A component that, in one frame, creates 10,000 objects and destroys them all again: the
// destruction is deferred to the end of that frame, as every destruction during play is.
class Spawner : public Component {
public:
    void Update() override {
        Engine& engine = gameObject().engine();
        for (int i = 0; i < 10000; ++i) made.push_back(engine.CreateObject("Piece"));
        for (GameObject* object : made) engine.Destroy(object);
        made.clear();
    }
    std::vector<GameObject*> made;
};

void BM_CreateAndDestroyTenThousandObjects(benchmark::State& state) {
    Engine engine;
    engine.BeginBuild();
    engine.CreateObject("Spawner")->AddComponent<Spawner>()->made.reserve(10000);
    engine.EndBuild();
    engine.Step(FrameTime);
    for (auto _ : state) engine.Step(FrameTime);
    state.counters["left"] = static_cast<double>(engine.ObjectCount());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CreateAndDestroyTenThousandObjects)->Unit(benchmark::kMillisecond);

// A component as the game's are: a little work every frame, a timed task waking each frame or
// after a wait, and delayed calls that keep being scheduled and cancelled.
class Busy : public Component {
public:
    void Start() override {
        StartTask(Pulse(), "Pulse");
        InvokeRepeating(&Busy::Tick, "Tick", 0.1f, 0.25f);
    }
    void Update() override {
        value += 0.5f * static_cast<float>(frame++ % 3);
        if (frame % 30 == 0) {
            CancelInvoke("Later");
            Invoke(&Busy::Later, "Later", 0.5f);
        }
    }
    void Tick() { ++ticks; }
    void Later() { ++laters; }
    Task Pulse() {
        for (;;) {
            co_await NextFrame{};
            value *= 0.999f;
            co_await WaitForSeconds{0.05f};
        }
    }
    float value = 0.0f;
    int frame = 0;
    int ticks = 0;
    int laters = 0;
};

void BM_FrameOfThousandComponents(benchmark::State& state) {
    Engine engine;
    engine.BeginBuild();
    for (int i = 0; i < 1000; ++i) engine.CreateObject("Busy " + std::to_string(i))->AddComponent<Busy>();
    engine.EndBuild();
    engine.Step(FrameTime);
    for (auto _ : state) engine.Step(FrameTime);
    std::size_t ticks = 0;
    for (const auto& object : engine.Objects()) ticks += static_cast<std::size_t>(object->GetComponent<Busy>()->ticks);
    state.counters["components"] = 1000;
    state.counters["ticks"] = static_cast<double>(ticks);
}
BENCHMARK(BM_FrameOfThousandComponents)->Unit(benchmark::kMicrosecond);

} // namespace
