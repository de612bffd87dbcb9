#pragma once
#include <string>

namespace engine {

// How long the paced frames of this run took: the work of a frame runs from the end of one wait
// for the next frame to the start of the following one, and the interval from the end of one wait
// to the end of the next. Kept for the first MaxFrames frames, for a timed run (tools/web-speed)
// to read the same figures from the desktop and the browser build. Main thread only; recording
// allocates nothing and cannot throw.
namespace FrameTimes {

inline constexpr int MaxFrames = 1 << 15;

// Seconds of the steady clock the figures are taken with.
double Now() noexcept;

// At the start and the end of a wait for the next frame, in seconds of one steady clock.
void WaitBegins(double now) noexcept;
void WaitEnds(double now) noexcept;

// The part of a frame's work that puts its pixels on the screen: painting from `began` to
// `painted`, then handing them over (the window's surface update, the page's canvas) until
// `shown`, on the clock of Now. Counted for the frames whose work is timed, at most one a frame.
void Presented(double began, double painted, double shown) noexcept;

struct Summary {
    int frames = 0;              // frames whose work was timed
    double seconds = 0.0;        // from the end of the first wait to the end of the last
    double medianWorkMs = 0.0;
    double slowestWorkMs = 0.0;  // the 99th percentile's frame
    double longestWorkMs = 0.0;
    // The frames presented among those timed, their painting and their hand-over.
    int presented = 0;
    double medianPaintMs = 0.0;
    double slowestPaintMs = 0.0;   // the 99th percentile's
    double medianHandOverMs = 0.0;
    double slowestHandOverMs = 0.0; // the 99th percentile's
    // Intervals that began a second or more after the first frame: those over 33 ms (two frames
    // of a 60 Hz display) and the longest.
    int intervalsOver33Ms = 0;
    double longestIntervalMs = 0.0;
    double longestIntervalAt = 0.0; // seconds from the end of the first wait to its start
};
Summary Summarise();
// One line for the log: the frames, their rate and the figures above; empty when none were timed.
std::string Report();
void Reset();

} // namespace FrameTimes
} // namespace engine
