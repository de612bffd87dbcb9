/*
 * Keeps the game's time and converts it to and from text and local calendar dates. One shared
 * state holds an anchor on the steady clock and, once StartAt is called, a chosen moment; Now then
 * returns that moment plus the steady time since the anchor, so changes to the system clock no
 * longer affect it. Without a chosen moment Now reads the system clock directly. The local
 * conversions follow the device's time zone, while FormatUtc does not.
 */
#include "platform/runtime/Clock.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace engine::Clock {
namespace {

using std::chrono::duration_cast;
using std::chrono::steady_clock;
using std::chrono::system_clock;

struct Start {
    std::atomic<int64_t> steadyTicks{duration_cast<Ticks>(steady_clock::now().time_since_epoch()).count()};
    // Wall clock minus steady clock, or the chosen moment minus the steady clock when it started.
    std::atomic<bool> fixed{false};
    // The chosen moment itself, in ticks since 1970; read only while `fixed` is set.
    std::atomic<int64_t> wallTicks{0};
};

// Built on first use, which is also when the anchor is first set: until a restart,
// RealTimeSinceStart counts from there and not from the launch of the program.
Start& State() {
    static Start state;
    return state;
}

int64_t SteadyTicks() { return duration_cast<Ticks>(steady_clock::now().time_since_epoch()).count(); }

bool Digits(std::string_view text, std::size_t from, std::size_t count, int& out) {
    if (from + count > text.size()) return false;
    // The digits are checked first because from_chars alone would accept a minus sign, as in
    // "-123" for a year.
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const auto* begin = text.data() + from;
    return std::from_chars(begin, begin + count, out).ptr == begin + count;
}

// The month must already be known to lie in 1 to 12, as it indexes the table. 2000 and 2024 are
// leap years, 1900 is not.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Seconds and 100 ns remainder, rounded towards the past so moments before 1970 stay on their second.
std::time_t WholeSeconds(Instant moment, int64_t& remainder) {
    const int64_t ticks = moment.time_since_epoch().count();
    int64_t seconds = ticks / 10'000'000;
    remainder = ticks % 10'000'000;
    // Division cuts towards zero, so a negative remainder has to borrow a second. One tick before
    // 1970 first gives 0 seconds and -1, then -1 seconds and 9,999,999.
    if (remainder < 0) {
        remainder += 10'000'000;
        --seconds;
    }
    return static_cast<std::time_t>(seconds);
}

} // namespace

Instant Now() {
    Start& s = State();
    if (!s.fixed.load(std::memory_order_acquire)) return std::chrono::time_point_cast<Ticks>(system_clock::now());
    const int64_t elapsed = SteadyTicks() - s.steadyTicks.load(std::memory_order_relaxed);
    return Instant(Ticks(s.wallTicks.load(std::memory_order_relaxed) + elapsed));
}

double RealTimeSinceStart() {
    const int64_t elapsed = SteadyTicks() - State().steadyTicks.load(std::memory_order_relaxed);
    return static_cast<double>(elapsed) / 1e7;
}

void StartAt(Instant moment) {
    Start& s = State();
    s.steadyTicks.store(SteadyTicks(), std::memory_order_relaxed);
    s.wallTicks.store(moment.time_since_epoch().count(), std::memory_order_relaxed);
    // Stored last, with release order: a thread that sees this flag set in Now also sees the
    // anchor and the moment written before it.
    s.fixed.store(true, std::memory_order_release);
}

void StartAtSystemTime() {
    Start& s = State();
    s.fixed.store(false, std::memory_order_release);
    // Now does not need the anchor in this mode; moving it restarts RealTimeSinceStart.
    s.steadyTicks.store(SteadyTicks(), std::memory_order_relaxed);
}

std::optional<Instant> ParseLocal(std::string_view text) {
    // The length is tested first, so the fixed positions read after it all exist.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    LocalDateTime t;
    if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day) ||
        !Digits(text, 11, 2, t.hour) || !Digits(text, 14, 2, t.minute) || !Digits(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    // The order matters: the month is checked before DaysInMonth uses it. A leap second, 60, is
    // refused.
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1; // the zone's own rule for that date
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1) && tm.tm_year != 69) return std::nullopt;
    return Instant(Ticks(static_cast<int64_t>(seconds) * 10'000'000));
}

LocalDateTime ToLocal(Instant moment) {
    int64_t remainder = 0;
    const std::time_t seconds = WholeSeconds(moment, remainder);
    std::tm tm{};
    // The _r form fills our own struct instead of one shared between threads. If it fails, the
    // default date of 1970-01-01 is returned.
    if (!::localtime_r(&seconds, &tm)) return {};
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t LocalDayNumber(Instant moment) {
    const LocalDateTime t = ToLocal(moment);
    const std::chrono::year_month_day date{std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    // The local date is counted as a plain calendar date, so days of 23 or 25 hours at a clock
    // change still count as one. 1970-01-02 gives 1.
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::string FormatUtc(Instant moment) {
    int64_t remainder = 0;
    const std::time_t seconds = WholeSeconds(moment, remainder);
    std::tm tm{};
    if (!::gmtime_r(&seconds, &tm)) return {};
    char text[96];
    // Milliseconds are cut, not rounded: a remainder of 1,234,567 ticks prints as .123.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(remainder / 10'000));
    return text;
}

} // namespace engine::Clock
