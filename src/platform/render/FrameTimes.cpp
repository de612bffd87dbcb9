#include "platform/render/FrameTimes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace engine::FrameTimes {
namespace {

struct Record {
    std::array<float, MaxFrames> workMs{};
    std::array<float, MaxFrames> intervalMs{};
    std::array<double, MaxFrames> endedAt{};
    int frames = 0;
    int intervals = 0;
    double firstEnd = -1.0;
    double lastEnd = -1.0;
    double lastBegin = -1.0;
};

Record& TheRecord() {
    static Record record;
    return record;
}

} // namespace

void WaitBegins(double now) noexcept {
    Record& r = TheRecord();
    r.lastBegin = now;
    if (r.lastEnd < 0.0 || r.frames >= MaxFrames) return;
    r.workMs[static_cast<std::size_t>(r.frames++)] = static_cast<float>((now - r.lastEnd) * 1e3);
}

void WaitEnds(double now) noexcept {
    Record& r = TheRecord();
    if (r.lastEnd >= 0.0 && r.intervals < MaxFrames) {
        r.endedAt[static_cast<std::size_t>(r.intervals)] = r.lastEnd;
        r.intervalMs[static_cast<std::size_t>(r.intervals++)] = static_cast<float>((now - r.lastEnd) * 1e3);
    }
    if (r.firstEnd < 0.0) r.firstEnd = now;
    r.lastEnd = now;
}

Summary Summarise() {
    const Record& r = TheRecord();
    Summary s;
    s.frames = r.frames;
    if (r.frames == 0) return s;
    s.seconds = r.lastEnd - r.firstEnd;
    std::vector<float> work(r.workMs.begin(), r.workMs.begin() + r.frames);
    std::sort(work.begin(), work.end());
    s.medianWorkMs = work[work.size() / 2];
    s.slowestWorkMs = work[std::min(work.size() - 1, work.size() * 99 / 100)];
    s.longestWorkMs = work.back();
    for (int i = 0; i < r.intervals; ++i) {
        if (r.endedAt[static_cast<std::size_t>(i)] - r.firstEnd < 1.0) continue;
        const double ms = r.intervalMs[static_cast<std::size_t>(i)];
        if (ms > 33.0) ++s.intervalsOver33Ms;
        if (ms > s.longestIntervalMs) {
            s.longestIntervalMs = ms;
            s.longestIntervalAt = r.endedAt[static_cast<std::size_t>(i)] - r.firstEnd;
        }
    }
    return s;
}

std::string Report() {
    const Summary s = Summarise();
    if (s.frames == 0) return {};
    char line[320];
    std::snprintf(line, sizeof line,
                  "Frame times: %d frames in %.2f s (%.1f a second); work median %.2f ms, 99th percentile %.2f ms, "
                  "longest %.2f ms; after the first second %d intervals over 33 ms, the longest %.1f ms at %.1f s",
                  s.frames, s.seconds, s.seconds > 0.0 ? s.frames / s.seconds : 0.0, s.medianWorkMs, s.slowestWorkMs,
                  s.longestWorkMs, s.intervalsOver33Ms, s.longestIntervalMs, s.longestIntervalAt);
    return line;
}

void Reset() { TheRecord() = Record{}; }

} // namespace engine::FrameTimes
