#include "platform/render/FramePacer.h"

#include "platform/log/Log.h"
#include "platform/render/FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif

namespace engine {

double FramePacer::Interval(int targetFrameRate, int refreshRate, bool waitForDisplay) {
    const int display = refreshRate > 0 ? refreshRate : AssumedRefreshRate;
    int rate = targetFrameRate > 0 ? targetFrameRate : display;
    if (waitForDisplay) rate = std::min(rate, display);
    return 1.0 / rate;
}

double FramePacer::WaitAfterFrame(double now, double interval) {
    double due = deadline_ + interval;
    // Within a frame of its time the next frame keeps the beat, starting at once; further behind
    // (a long load, the game suspended) the beat starts again from now.
    if (now - due > interval) due = now;
    deadline_ = due;
    return std::max(0.0, due - now);
}

FramePacer::~FramePacer() {
    try {
        if (const std::string report = FrameTimes::Report(); !report.empty()) Log::Info(report);
    } catch (...) {
        // The figures are for measuring runs only; a log that cannot take them changes nothing.
    }
}

void FramePacer::Sleep(double seconds) noexcept {
    FrameTimes::WaitBegins(FrameTimes::Now());
#if defined(__EMSCRIPTEN__)
    (void)seconds;
    web::NextAnimationFrame();
#else
    if (seconds > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
#endif
    FrameTimes::WaitEnds(FrameTimes::Now());
}

} // namespace engine
