#include "platform/render/FramePacer.h"

#include <algorithm>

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

} // namespace engine
