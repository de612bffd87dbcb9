/*
 * Checks the engine clock: strict parsing of local date-times, a clock that starts at a chosen
 * moment and then runs on, and calendar days counted in the local zone. Expected moments come from
 * Utc, which shares no code with the parser under test. Tests that depend on the zone hold a
 * LocalZone for their whole body, and the one that moves the clock restores it on leaving.
 */
#include "platform/runtime/Clock.h"

#include "support/LocalZone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using engine::Clock::Instant;
using engine::Clock::Ticks;

namespace {

// Calendar arithmetic from the epoch, with no zone involved. The date is not checked, so callers
// must pass one that exists.
Instant Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    const std::chrono::sys_days date{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    return Instant(std::chrono::duration_cast<Ticks>(date.time_since_epoch() + std::chrono::hours(hour) +
                                                     std::chrono::minutes(minute) + std::chrono::seconds(second)));
}

// Restores the clock from a destructor, so later tests in the process find it on system time
// however the test body ends.
struct SystemClockAfter {
    ~SystemClockAfter() { engine::Clock::StartAtSystemTime(); }
};

} // namespace

TEST(ClockTest, ParsesLocalDateTimesStrictly) {
    velkar_test::LocalZone zone(velkar_test::LocalZone::Central);
    EXPECT_EQ(engine::Clock::ParseLocal("2027-01-05T10:00:00"), Utc(2027, 1, 5, 9, 0, 0)) << "winter: one hour ahead";
    EXPECT_EQ(engine::Clock::ParseLocal("2027-07-01T10:00:00"), Utc(2027, 7, 1, 8, 0, 0)) << "summer: two hours ahead";
    EXPECT_EQ(engine::Clock::ParseLocal("2028-02-29T23:59:59"), Utc(2028, 2, 29, 22, 59, 59)) << "leap day";

    // 2027 is not a leap year, so 29 February is refused. The last entry starts with a full-width
    // digit, which takes several bytes in UTF-8.
    for (const char* bad : {"", "2027-01-05", "2027-01-05 10:00:00", "2027-1-05T10:00:00", "2027-01-05T10:00:00Z",
                            "2027-01-05T10:00:00.5", "2027-01-05T10:00", "2027-02-29T10:00:00", "2027-04-31T10:00:00",
                            "2027-13-01T10:00:00", "2027-00-10T10:00:00", "2027-01-00T10:00:00",
                            "2027-01-05T24:00:00", "2027-01-05T10:60:00", "2027-01-05T10:00:60",
                            "1969-12-31T23:59:59", "+027-01-05T10:00:00", "2027-01-05t10:00:00", "２027-01-05T10:00:00"}) {
        EXPECT_FALSE(engine::Clock::ParseLocal(bad).has_value()) << bad;
    }
}

TEST(ClockTest, StartsAtAChosenMomentAndRunsOnInRealTime) {
    SystemClockAfter restore;
    const Instant moment = Utc(2027, 1, 5, 9, 0, 0);
    engine::Clock::StartAt(moment);
    const Instant first = engine::Clock::Now();
    EXPECT_GE(first, moment);
    // Five seconds is slack for a slow machine; sleep_for waits at least the time asked, so the
    // lower bounds below need none.
    EXPECT_LT(first, moment + std::chrono::seconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(engine::Clock::Now() - first, std::chrono::milliseconds(20));
    EXPECT_GE(engine::Clock::RealTimeSinceStart(), 0.02);

    engine::Clock::StartAtSystemTime();
    const auto system = std::chrono::system_clock::now();
    EXPECT_LT(std::chrono::abs(engine::Clock::Now() - std::chrono::time_point_cast<Ticks>(system)),
              std::chrono::seconds(5));
}

// Local days, not universal ones: 23:30 and 00:30 of the next local day are the same universal date here.
TEST(ClockTest, LocalCalendarDaysFollowTheDevicesZone) {
    velkar_test::LocalZone zone(velkar_test::LocalZone::Central);
    const Instant lateEvening = *engine::Clock::ParseLocal("2027-01-05T23:30:00");
    const Instant afterMidnight = *engine::Clock::ParseLocal("2027-01-06T00:30:00");
    const Instant morning = *engine::Clock::ParseLocal("2027-01-05T00:00:00");
    EXPECT_EQ(engine::Clock::LocalDayNumber(afterMidnight) - engine::Clock::LocalDayNumber(lateEvening), 1);
    EXPECT_EQ(engine::Clock::LocalDayNumber(lateEvening), engine::Clock::LocalDayNumber(morning));

    const engine::Clock::LocalDateTime local = engine::Clock::ToLocal(afterMidnight);
    EXPECT_EQ(local.year, 2027);
    EXPECT_EQ(local.month, 1);
    EXPECT_EQ(local.day, 6);
    EXPECT_EQ(local.hour, 0);
    EXPECT_EQ(local.minute, 30);
    EXPECT_EQ(engine::Clock::FormatUtc(afterMidnight), "2027-01-05T23:30:00.000Z");
    // One tick before the epoch must round down to the previous day; truncating toward zero would
    // give day 0 and a negative time.
    EXPECT_EQ(engine::Clock::FormatUtc(Instant(Ticks(-1))), "1969-12-31T23:59:59.999Z");
}
