#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::Clock {

// Moments in ticks of 100 ns since the Unix epoch, universal time: fine enough for every stored
// code and wide enough for any calendar year the game meets.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using Instant = std::chrono::time_point<std::chrono::system_clock, Ticks>;

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The game's one wall clock: the system's time, or the moment it was started at, advancing in
// real time from then on. Safe to call from any thread.
Instant Now();
// Seconds of real time since the clock was (re)started, whatever the wall clock says.
double RealTimeSinceStart();

// From now on Now() reads `moment` and advances from it in real time.
void StartAt(Instant moment);
// Back to the system's own wall clock.
void StartAtSystemTime();

// "YYYY-MM-DDTHH:MM:SS" in this device's local time, years 1970 to 9999, every field in range;
// anything else (other separators, a zone, fractions, spaces) is refused.
std::optional<Instant> ParseLocal(std::string_view text);
// The moment as a local date and time of this device.
LocalDateTime ToLocal(Instant moment);
// The local calendar date of the moment, as days since 1970-01-01: two moments fall on
// different local days exactly when these differ.
int64_t LocalDayNumber(Instant moment);
// "YYYY-MM-DDTHH:MM:SS.mmmZ", universal time.
std::string FormatUtc(Instant moment);

} // namespace engine::Clock
