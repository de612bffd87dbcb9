#include "app/BenchRun.h"

#include "scenes/MenuPilot.h"

#include "platform/device/ProcessStats.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace velkar {

namespace {

double MiB(int64_t kib) { return static_cast<double>(kib) / 1024.0; }

// Object counts and memory over one stretch of the run.
struct Stretch {
    std::size_t fewestObjects = static_cast<std::size_t>(-1);
    std::size_t mostObjects = 0;
    int64_t residentKiB = 0; // at the stretch's end
    int64_t mostThreads = 0;
    int64_t mostVirtualKiB = 0;

    void See(std::size_t objects) {
        fewestObjects = std::min(fewestObjects, objects);
        mostObjects = std::max(mostObjects, objects);
    }
    // Threads and address space are read from the system, too slow for every frame.
    void SeeProcess() {
        mostThreads = std::max(mostThreads, engine::ProcessStats::ThreadCount());
        mostVirtualKiB = std::max(mostVirtualKiB, engine::ProcessStats::VirtualKiB());
    }
};

} // namespace

int RunBench(engine::Engine& engine, int frames, double firstFrameSinceStart, double firstFrameSinceMain,
             const char* presentedOn) {
    const int64_t residentAtFirstFrame = engine::ProcessStats::ResidentKiB();
    const int64_t threadsAtFirstFrame = engine::ProcessStats::ThreadCount();
    const float step = 1.0f / 60.0f;
    // The first tenth warms up (the first levels, the pools); the second tenth is compared with
    // the last one.
    const int tenth = std::max(1, frames / 10);
    Stretch warm, early, late;
    const auto start = std::chrono::steady_clock::now();
    int ran = 0;
    for (int frame = 0; frame < frames && !engine.QuitRequested(); ++frame, ++ran) {
        engine.Step(step);
        const std::size_t objects = engine.ObjectCount();
        Stretch* stretch = frame < tenth ? &warm : frame < 2 * tenth ? &early : frame >= frames - tenth ? &late : nullptr;
        if (!stretch) continue;
        stretch->See(objects);
        if (frame % 1024 == 0) stretch->SeeProcess();
        if (frame == 2 * tenth - 1) early.residentKiB = engine::ProcessStats::ResidentKiB();
    }
    late.SeeProcess();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    late.residentKiB = engine::ProcessStats::ResidentKiB();
    const int64_t peak = engine::ProcessStats::PeakResidentKiB();

    std::printf("velkar bench\n");
    if (firstFrameSinceStart >= 0.0) {
        std::printf("first frame presented (%s): %.1f ms after the process started, %.1f ms after main\n", presentedOn,
                    firstFrameSinceStart * 1e3, firstFrameSinceMain * 1e3);
    } else {
        std::printf("first frame presented (%s): %.1f ms after main\n", presentedOn, firstFrameSinceMain * 1e3);
    }
    std::printf("frames: %d in %.2f s, %.2f us per frame (logic and physics; nothing painted, so no draw list)\n", ran,
                seconds, ran > 0 ? seconds * 1e6 / ran : 0.0);
    if (const MenuPilot* menus = engine.FindObjectOfType<MenuPilot>()) {
        std::printf("autopilot: %d runs, %d levels passed, %d deaths\n", menus->runsStarted, menus->levelsPassed,
                    menus->deaths);
    }
    std::printf("objects: %zu..%zu while warming up, %zu..%zu in the second tenth, %zu..%zu in the last tenth\n",
                warm.fewestObjects, warm.mostObjects, early.fewestObjects, early.mostObjects, late.fewestObjects,
                late.mostObjects);
    std::printf("resident memory: %.1f MiB at the first frame, %.1f MiB after the second tenth, %.1f MiB at the end, "
                "peak %.1f MiB\n",
                MiB(residentAtFirstFrame), MiB(early.residentKiB), MiB(late.residentKiB), MiB(peak));
    std::printf("threads: %lld at the first frame, at most %lld in the second tenth and %lld in the last; address "
                "space at most %.1f MiB\n",
                static_cast<long long>(threadsAtFirstFrame), static_cast<long long>(early.mostThreads),
                static_cast<long long>(late.mostThreads),
                MiB(std::max({warm.mostVirtualKiB, early.mostVirtualKiB, late.mostVirtualKiB})));

    // Levels differ in length and in what lies on the road, so the counts wander by a few dozen
    // from one level to the next; a leak is a climb well past that, and memory beyond allocator noise.
    const bool objectsFlat = late.mostObjects <= early.mostObjects + early.mostObjects / 2 + 16;
    const bool memoryFlat = late.residentKiB <= early.residentKiB + 2048;
    // The stand-ins and the painter hold a thread each; more in the last tenth is a pile-up.
    const bool threadsFlat = late.mostThreads <= early.mostThreads + 2;
    if (ran < frames) {
        // Quit before the last tenth (a signal, the window closed): there is nothing to compare.
        std::printf("flat: not measured, quit after %d of %d frames\n", ran, frames);
        std::fflush(stdout);
        return 0;
    }
    std::printf("flat: objects %s, memory %s, threads %s\n", objectsFlat ? "yes" : "NO", memoryFlat ? "yes" : "NO",
                threadsFlat ? "yes" : "NO");
    std::fflush(stdout);
    if (!objectsFlat || !memoryFlat || !threadsFlat) {
        engine::Log::Error("Bench: the run kept growing (objects " + std::to_string(early.mostObjects) + " -> " +
                           std::to_string(late.mostObjects) + ", resident KiB " + std::to_string(early.residentKiB) +
                           " -> " + std::to_string(late.residentKiB) + ", threads " +
                           std::to_string(early.mostThreads) + " -> " + std::to_string(late.mostThreads) + ")");
        return 1;
    }
    return 0;
}

} // namespace velkar
