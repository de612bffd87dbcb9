/*
 * Keeps the timings of the paced frames in fixed arrays and boils them down to a summary and a log
 * line. WaitEnds stamps the moment a frame starts; Presented, if the frame shows something, comes
 * between it and the next WaitBegins, which books the work done since that stamp. The next
 * WaitEnds then books the whole interval and moves the stamp on. They share one record, so the
 * calls must come in that order and on one clock. Summarise sorts copies, so a report can be taken
 * in the middle of a run.
 */
#include "platform/render/FrameTimes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace engine::FrameTimes {
namespace {

struct Record {
    std::array<float, MaxFrames> workMs{};
    std::array<float, MaxFrames> intervalMs{};
    std::array<double, MaxFrames> endedAt{};
    std::array<float, MaxFrames> paintMs{};
    std::array<float, MaxFrames> handOverMs{};
    int frames = 0;
    int intervals = 0;
    int presented = 0;
    // Below zero means that no wait has ended yet, so the clock must not give negative times.
    double firstEnd = -1.0;
    double lastEnd = -1.0;
    double lastBegin = -1.0;
};

Record& TheRecord() {
    // Built at the first call and kept to the end of the program; its five arrays take 32768 times
    // 24 bytes, 786432 in all.
    static Record record;
    return record;
}

// The median and the 99th percentile's of `count` figures, which it sorts.
std::pair<double, double> MedianAndSlowest(float* figures, int count) {
    std::sort(figures, figures + count);
    // Needs at least one figure. 200 figures give the places 100 and 198 of the sorted row; a
    // single one gives place 0 for both.
    const auto n = static_cast<std::size_t>(count);
    return {figures[n / 2], figures[std::min(n - 1, n * 99 / 100)]};
}

} // namespace

double Now() noexcept {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WaitBegins(double now) noexcept {
    Record& r = TheRecord();
    r.lastBegin = now;
    // Before the first wait has ended there is no start to measure from, so whatever ran before it
    // is not booked as work.
    if (r.lastEnd < 0.0 || r.frames >= MaxFrames) return;
    r.workMs[static_cast<std::size_t>(r.frames++)] = static_cast<float>((now - r.lastEnd) * 1e3);
}

void Presented(double began, double painted, double shown) noexcept {
    Record& r = TheRecord();
    // Frames before the first wait are not timed, and a frame presents once.
    if (r.lastEnd < 0.0 || r.presented > r.frames || r.presented >= MaxFrames) return;
    r.paintMs[static_cast<std::size_t>(r.presented)] = static_cast<float>((painted - began) * 1e3);
    r.handOverMs[static_cast<std::size_t>(r.presented++)] = static_cast<float>((shown - painted) * 1e3);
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
    std::tie(s.medianWorkMs, s.slowestWorkMs) = MedianAndSlowest(work.data(), r.frames);
    // MedianAndSlowest has sorted the copy, so the last figure is the longest.
    s.longestWorkMs = work.back();
    s.presented = r.presented;
    if (r.presented > 0) {
        std::vector<float> paint(r.paintMs.begin(), r.paintMs.begin() + r.presented);
        std::vector<float> handOver(r.handOverMs.begin(), r.handOverMs.begin() + r.presented);
        std::tie(s.medianPaintMs, s.slowestPaintMs) = MedianAndSlowest(paint.data(), r.presented);
        std::tie(s.medianHandOverMs, s.slowestHandOverMs) = MedianAndSlowest(handOver.data(), r.presented);
    }
    for (int i = 0; i < r.intervals; ++i) {
        // An interval that starts 0.4 s after the first wait ended is left out here; one that
        // starts at 1.0 s counts.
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
                  "Frame times: %d frames in %.2f s (%.1f a second); work median %.3f ms, 99th percentile %.3f ms, "
                  "longest %.2f ms; after the first second %d intervals over 33 ms, the longest %.1f ms at %.1f s",
                  s.frames, s.seconds, s.seconds > 0.0 ? s.frames / s.seconds : 0.0, s.medianWorkMs, s.slowestWorkMs,
                  s.longestWorkMs, s.intervalsOver33Ms, s.longestIntervalMs, s.longestIntervalAt);
    std::string report = line;
    if (s.presented > 0) {
        std::snprintf(line, sizeof line,
                      "; %d presented: painting median %.3f ms, 99th percentile %.3f ms; hand-over median %.3f ms, "
                      "99th percentile %.3f ms",
                      s.presented, s.medianPaintMs, s.slowestPaintMs, s.medianHandOverMs, s.slowestHandOverMs);
        report += line;
    }
    return report;
}

// The times go back to -1 as well, so the next wait counts as a first one again.
void Reset() { TheRecord() = Record{}; }

} // namespace engine::FrameTimes
