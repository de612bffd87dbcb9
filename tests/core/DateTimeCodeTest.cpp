/*
 * Checks the conversion between an instant, a signed 64-bit code and the code's decimal text, in
 * both directions. The expected codes count 100 ns ticks from the start of year 1 in the low 62
 * bits, below a two-bit mark. Further cases cover instants before that start and text that must be
 * refused.
 */
#include "core/DateTimeCode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using engine::Clock::Instant;
using engine::Clock::Ticks;

namespace {

// The fraction is added as raw ticks after the cast, so 1234560 stands for 0.123456 s.
Instant Utc(int year, unsigned month, unsigned day, int hour, int minute, int second, int64_t ticks = 0) {
    const std::chrono::sys_days date{std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)};
    return Instant(std::chrono::duration_cast<Ticks>(date.time_since_epoch() + std::chrono::hours(hour) +
                                                     std::chrono::minutes(minute) + std::chrono::seconds(second)) +
                   Ticks(ticks));
}

} // namespace

TEST(DateTimeCodeTest, KnownMomentsEncodeAndDecode) {
    struct Case {
        Instant moment;
        int64_t code;
        const char* text;
    };
    // 1970 lies 621355968000000000 ticks after the start of year 1; with only bit 63 added, the
    // signed value is that count minus 2^63, or -8602016068854775808.
    const Case cases[] = {
        {Utc(1970, 1, 1, 0, 0, 0), -8602016068854775807 - 1, "-8602016068854775808"},
        {Utc(2027, 1, 5, 10, 0, 0), -8584024636854775807 - 1, "-8584024636854775808"},
        {Utc(2000, 2, 29, 23, 59, 59, 1234560), -8592497380863541248, "-8592497380863541248"},
        {Utc(1, 1, 1, 0, 0, 0), std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        const int64_t code = velkar::DateTimeCode::Encode(c.moment);
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_LT(code, 0) << "bit 63 marks a local time";
        // The unsigned cast makes the shift bring in zeros, leaving just the top two bits: binary
        // 10.
        EXPECT_EQ(static_cast<uint64_t>(code) >> 62, 2u) << "bit 63 set, bit 62 clear";
        EXPECT_EQ(velkar::DateTimeCode::ToText(c.moment), c.text);
        EXPECT_EQ(velkar::DateTimeCode::Decode(code), c.moment) << c.text;
        EXPECT_EQ(velkar::DateTimeCode::FromText(c.text), c.moment) << c.text;
    }
}

// Before the first tick of year 1 the count wraps by 2^62 and comes back the same way.
TEST(DateTimeCodeTest, MomentsBeforeYearOneWrapAndComeBack) {
    const Instant early = Utc(1, 1, 1, 0, 0, 0) - Ticks(10'000'000);
    const int64_t code = velkar::DateTimeCode::Encode(early);
    EXPECT_EQ(static_cast<uint64_t>(code) >> 62, 2u);
    // One second early is a count of -10'000'000, which the 62-bit mask turns into 2^62 -
    // 10'000'000.
    EXPECT_EQ(static_cast<uint64_t>(code) & ((uint64_t{1} << 62) - 1), (uint64_t{1} << 62) - 10'000'000);
    EXPECT_EQ(velkar::DateTimeCode::Decode(code), early);
}

// A lenient parser such as strtoll would take " -1" and "+5". The two longest numbers do not fit
// in int64_t, the first by just one.
TEST(DateTimeCodeTest, TextThatIsNotOneIntegerGivesNothing) {
    for (const char* bad : {"", "-", "abc", "12a", " -1", "-1 ", "1.5", "+5", "0x10", "-9223372036854775809",
                            "99999999999999999999"}) {
        EXPECT_FALSE(velkar::DateTimeCode::FromText(bad).has_value()) << bad;
    }
}
