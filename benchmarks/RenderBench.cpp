#include "LevelTenRun.h"

#include "platform/log/Log.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

// Per-frame times of one benchmark run, reported as mean and 99th percentile in milliseconds.
class FrameTimes {
public:
    template <class F>
    void Measure(F&& frame) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    double Mean() const {
        double sum = 0.0;
        for (double t : times_) sum += t;
        return times_.empty() ? 0.0 : sum / static_cast<double>(times_.size());
    }
    double P99() {
        if (times_.empty()) return 0.0;
        const std::size_t k = std::min(times_.size() - 1, times_.size() * 99 / 100);
        std::nth_element(times_.begin(), times_.begin() + static_cast<std::ptrdiff_t>(k), times_.end());
        return times_[k];
    }
    void Report(benchmark::State& state) {
        state.counters["mean_ms"] = Mean();
        state.counters["p99_ms"] = P99();
    }

private:
    std::vector<double> times_;
};

// The empty frame's mean of this run, so the game frame can state its ratio to it.
double emptyFrameMean = 0.0;

ScreenItem Text(std::string text, glm::vec2 position, glm::vec2 size, float fontSize, bool bold = false) {
    return ScreenItem::Label(std::move(text), position, size, fontSize, glm::vec4{1.0f}, TextAlign::Center, bold);
}

DrawList EmptyFrame() {
    DrawList list;
    list.clearColor = {0.12f, 0.15f, 0.3f, 1.0f};
    list.screen.push_back(Text("Score 0", {0, 80}, {1080, 120}, 72.0f, true));
    return list;
}

// A frame as the game draws it mid-run: the road ahead and behind, gems, a shield, gates, the
// ball and the background layers, with the in-game bar, buttons and labels on top.
struct GameFrame {
    std::vector<MeshRef> meshes;
    DrawList list;

    GameFrame() {
        list.clearColor = {0.12f, 0.15f, 0.3f, 1.0f};
        list.camera.position = {0.0f, 2.0f, -10.0f};
        auto add = [&](MeshRef mesh, glm::vec3 at, float degrees, glm::vec4 color, int order = 0) {
            meshes.push_back(mesh);
            WorldItem item;
            item.mesh = mesh.get();
            item.model = glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(degrees), {0, 0, 1});
            item.color = color;
            item.depth = at.z;
            item.sortingOrder = order;
            list.world.push_back(item);
        };
        const MeshRef straight = Shapes::Share(Shapes::Rect(2.4f, 4.0f));
        const MeshRef bend = Shapes::Share(Shapes::Strip({{0, -2}, {0, 0}, {1.5f, 1.5f}, {3.5f, 2.0f}}, 2.4f));
        const MeshRef edge = Shapes::Share(Shapes::Rect(0.15f, 4.0f));
        const MeshRef gem = Shapes::Share(Shapes::Star(6, 0.18f, 0.35f));
        const MeshRef shield = Shapes::Share(Shapes::Ring(0.25f, 0.4f, 24));
        const MeshRef gate = Shapes::Share(Shapes::Polygon({{-1.2f, 0}, {1.2f, 0}, {1.2f, 0.3f}, {0.2f, 0.3f},
                                                            {0, 0.6f}, {-0.2f, 0.3f}, {-1.2f, 0.3f}}));
        const MeshRef ball = Shapes::Share(Shapes::Circle(0.4f, 40));
        const MeshRef backdrop = Shapes::Share(Shapes::Circle(3.0f, 48));
        for (int i = 0; i < 12; ++i) {
            const float y = -6.0f + 4.0f * static_cast<float>(i);
            const bool curved = i % 4 == 3;
            add(curved ? bend : straight, {0, y, 0}, 0.0f, {0.85f, 0.85f, 0.9f, i < 2 ? 0.6f : 1.0f});
            if (!curved) {
                add(edge, {-1.25f, y, 0}, 0.0f, {0.3f, 0.3f, 0.35f, 1.0f}, 1);
                add(edge, {1.25f, y, 0}, 0.0f, {0.3f, 0.3f, 0.35f, 1.0f}, 1);
            }
        }
        for (int i = 0; i < 4; ++i) add(i % 2 ? shield : gem, {0.3f, 2.0f + 8.0f * i, 0}, 0.0f, {0.2f, 0.9f, 0.5f, 1.0f}, 2);
        for (int i = 0; i < 3; ++i) add(gate, {0, 4.0f + 8.0f * i, 0}, 0.0f, {0.9f, 0.4f, 0.2f, 1.0f}, 2);
        add(ball, {0, 0, 0}, 0.0f, {1.0f, 0.9f, 0.2f, 1.0f}, 3);
        for (int i = 0; i < 3; ++i) add(backdrop, {-6.0f + 6.0f * i, 8.0f, 15.0f}, 0.0f, {0.2f, 0.25f, 0.45f, 1.0f});

        const glm::vec4 white(1.0f), dark(0.0f, 0.0f, 0.0f, 0.45f), accent(0.95f, 0.7f, 0.2f, 1.0f);
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {40, 40}, {1000, 60}, dark, 30));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {40, 40}, {620, 60}, accent, 30));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {60, 70}, {40, 0}, white));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {1020, 70}, {40, 0}, white));
        list.screen.push_back(Text("3", {0, 40}, {120, 60}, 40.0f, true));
        list.screen.push_back(Text("4", {960, 40}, {120, 60}, 40.0f, true));
        list.screen.push_back(Text("Score 0", {0, 130}, {1080, 120}, 72.0f, true));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {780, 260}, {260, 80}, dark, 40));
        list.screen.push_back(Text("128", {780, 260}, {200, 80}, 44.0f));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {1000, 300}, {24, 0}, accent));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0, 1560}, {540, 360}, {1, 1, 1, 0.05f}));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {540, 1560}, {540, 360}, {1, 1, 1, 0.05f}));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {270, 1740}, {70, 0}, dark));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {810, 1740}, {70, 0}, dark));
        list.screen.push_back(Text("<", {200, 1690}, {140, 100}, 64.0f, true));
        list.screen.push_back(Text(">", {740, 1690}, {140, 100}, 64.0f, true));
        list.screen.push_back(Text("Level 4", {0, 360}, {1080, 80}, 40.0f));
        list.screen.push_back(Text("Best 5120", {0, 430}, {1080, 80}, 36.0f));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {40, 1480}, {200, 60}, dark, 20));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {0, 0}, {1080, 24}, {0, 0, 0, 0.2f}));
    }

    std::size_t Triangles() const {
        std::size_t n = 0;
        for (const WorldItem& item : list.world) n += item.mesh->indices.size() / 3;
        return n;
    }
};

void BM_RenderEmptyFrameOffscreen(benchmark::State& state) {
    OffscreenRenderer renderer(540, 960);
    const DrawList list = EmptyFrame();
    renderer.Render(list);
    FrameTimes times;
    for (auto _ : state) times.Measure([&] { renderer.Render(list); });
    emptyFrameMean = times.Mean();
    times.Report(state);
}
BENCHMARK(BM_RenderEmptyFrameOffscreen)->Unit(benchmark::kMicrosecond);

// The real main scene at level 10 under the autopilot. The scene steps between frames, outside the
// timed part, so each frame renders what the game would show next (new score texts included).
// An empty frame is rendered after each game frame on a renderer of its own, so `x_empty_frame`
// compares the two over the same stretch of a noisy machine.
// With argument 2 the game frame is painted in two bands of rows on two threads, so what two bands
// change can be read from one run.
void BM_GameFrameRasterised(benchmark::State& state) {
    benchfixture::LevelTenRun run;
    OffscreenRenderer renderer(540, 960), emptyRenderer(540, 960);
    renderer.SetTwoBands(state.range(0) == 2);
    const DrawList empty = EmptyFrame();
    run.Draw();
    renderer.Render(run.list);
    emptyRenderer.Render(empty);
    FrameTimes times, emptyTimes;
    PaintCounts counts;
    for (auto _ : state) {
        state.PauseTiming();
        run.Frame();
        run.Draw();
        state.ResumeTiming();
        times.Measure([&] { renderer.Render(run.list); });
        const PaintCounts frame = renderer.LastCounts();
        counts.regions += frame.regions;
        counts.outlineEdges += frame.outlineEdges;
        counts.triangles += frame.triangles;
        counts.stamps += frame.stamps;
        state.PauseTiming();
        emptyTimes.Measure([&] { emptyRenderer.Render(empty); });
        state.ResumeTiming();
    }
    const double mean = times.Mean(), emptyMean = emptyTimes.Mean();
    times.Report(state);
    state.counters["empty_mean_ms"] = emptyMean;
    state.counters["world_items"] = static_cast<double>(run.list.world.size());
    state.counters["screen_items"] = static_cast<double>(run.list.screen.size());
    // Per frame: meshes filled as their outline's region and its edges, the other shapes'
    // triangles (world and screen), and the stars laid as stamps.
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["regions"] = static_cast<double>(counts.regions) / frames;
    state.counters["outline_edges"] = static_cast<double>(counts.outlineEdges) / frames;
    state.counters["triangles"] = static_cast<double>(counts.triangles) / frames;
    state.counters["stamps"] = static_cast<double>(counts.stamps) / frames;
    if (emptyMean > 0.0) state.counters["x_empty_frame"] = mean / emptyMean;
}
BENCHMARK(BM_GameFrameRasterised)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

// The level-10 frame as a window paints it at 60 frames a second: the game steps and the picture
// is built, then the frame is painted, then the thread sleeps out the rest of the 16.7 ms, as the
// frame pacer does, so the painting starts with whatever the sleep left in the caches.
void BM_GameFramePaced(benchmark::State& state) {
    benchfixture::LevelTenRun run;
    OffscreenRenderer renderer(540, 960);
    run.Draw();
    renderer.Render(run.list);
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        const auto begun = std::chrono::steady_clock::now();
        run.Frame();
        run.Draw();
        state.ResumeTiming();
        times.Measure([&] { renderer.Render(run.list); });
        state.PauseTiming();
        std::this_thread::sleep_until(begun + std::chrono::microseconds(16667));
        state.ResumeTiming();
    }
    times.Report(state);
}
BENCHMARK(BM_GameFramePaced)->Iterations(600)->Unit(benchmark::kMicrosecond);

// What the parts of a level-10 frame cost, in the same run: the whole frame, the frame without
// its world (the clear colour, the gradient, the HUD and its texts) and the empty frame. The
// screen's part alone tells how far from the empty frame a frame can get however fast the world
// is painted.
void BM_GameFrameParts(benchmark::State& state) {
    benchfixture::LevelTenRun run;
    OffscreenRenderer whole(540, 960), screenOnly(540, 960), emptyRenderer(540, 960);
    const DrawList empty = EmptyFrame();
    DrawList screen;
    run.Draw();
    whole.Render(run.list);
    FrameTimes wholeTimes, screenTimes, emptyTimes;
    for (auto _ : state) {
        run.Frame();
        run.Draw();
        screen.clearColor = run.list.clearColor;
        screen.canvasSize = run.list.canvasSize;
        screen.camera = run.list.camera;
        screen.screen = run.list.screen;
        wholeTimes.Measure([&] { whole.Render(run.list); });
        screenTimes.Measure([&] { screenOnly.Render(screen); });
        emptyTimes.Measure([&] { emptyRenderer.Render(empty); });
    }
    const double emptyMean = emptyTimes.Mean();
    state.counters["whole_ms"] = wholeTimes.Mean();
    state.counters["screen_only_ms"] = screenTimes.Mean();
    state.counters["empty_ms"] = emptyMean;
    if (emptyMean > 0.0) {
        state.counters["whole_x_empty"] = wholeTimes.Mean() / emptyMean;
        state.counters["screen_only_x_empty"] = screenTimes.Mean() / emptyMean;
    }
}
BENCHMARK(BM_GameFrameParts)->Unit(benchmark::kMicrosecond);

void BM_RenderGameFrameOffscreen(benchmark::State& state) {
    OffscreenRenderer renderer(540, 960);
    GameFrame frame;
    ScreenItem& score = frame.list.screen[6];
    renderer.Render(frame.list);
    FrameTimes times;
    int value = 0;
    for (auto _ : state) {
        // The score changes on most frames; its label is rendered anew each time.
        score.text = "Score " + std::to_string(value += 7);
        times.Measure([&] { renderer.Render(frame.list); });
    }
    const double mean = times.Mean();
    times.Report(state);
    state.counters["world_items"] = static_cast<double>(frame.list.world.size());
    state.counters["world_triangles"] = static_cast<double>(frame.Triangles());
    state.counters["screen_items"] = static_cast<double>(frame.list.screen.size());
    if (emptyFrameMean > 0.0) state.counters["x_empty_frame"] = mean / emptyFrameMean;
}
BENCHMARK(BM_RenderGameFrameOffscreen)->Unit(benchmark::kMicrosecond);

// Through a real window and the renderer chosen at start-up (under the dummy video driver this
// still presents into SDL's window framebuffer).
void BM_PresentGameFrameWindow(benchmark::State& state) {
    Log::SetStderr(false);
    auto window = Window::Create({});
    Log::SetStderr(true);
    if (!window) {
        state.SkipWithError("no window could be opened");
        return;
    }
    GameFrame frame;
    ScreenItem& score = frame.list.screen[6];
    FrameTimes times;
    int value = 0;
    for (auto _ : state) {
        score.text = "Score " + std::to_string(value += 7);
        times.Measure([&] { window->Present(frame.list); });
    }
    times.Report(state);
    state.SetLabel(window->RendererName());
}
BENCHMARK(BM_PresentGameFrameWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
