#pragma once

namespace engine {

// When the next windowed frame may begin. Frames start on a steady beat of deadlines rather than a
// fixed sleep after each frame, so sleeping's overshoot does not add up to a slower rate; a frame
// that ran late is followed by at most one that starts at once, never by a burst of catch-up frames.
class FramePacer {
public:
    // The display's rate when SDL does not know it, as under a virtual X server.
    static constexpr int AssumedRefreshRate = 60;

    // Seconds between frames for a window that cannot wait for the display itself (our rasteriser
    // painting the window's surface): the target frame rate, held to the display's refresh rate
    // unless the player asked not to wait for the display, since a frame painted between two
    // refreshes is never seen. A target or refresh rate of 0 or less is unknown.
    static double Interval(int targetFrameRate, int refreshRate, bool waitForDisplay);

    // Beats start at `now`, in seconds of any steady clock.
    explicit FramePacer(double now) : deadline_(now) {}
    // Logs the run's frame times (FrameTimes), when any frame waited.
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Seconds to wait from `now`, at the end of a frame, before the next one begins (0 when it
    // is due already); moves the beat on by `interval`.
    double WaitAfterFrame(double now, double interval);

    // Waits `seconds` before the next frame. In a browser it hands the thread back to the page
    // until the page's next animation frame whatever `seconds` says, since the page paints and
    // reads input only between two calls; the browser keeps the display's beat. Each wait is
    // counted in FrameTimes.
    static void Sleep(double seconds) noexcept;

private:
    double deadline_;
};

} // namespace engine
