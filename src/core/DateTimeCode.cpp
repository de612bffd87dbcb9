/*
 * Turns a clock moment into a marked 64-bit tick code or its decimal text, and back. Decode
 * reverses the epoch shift and wrapping of Encode, and the text functions build on that pair.
 */
#include "core/DateTimeCode.h"

#include <charconv>

namespace velkar::DateTimeCode {
namespace {

constexpr int64_t TicksBeforeUnixEpoch = 621'355'968'000'000'000;   // 0001-01-01 to 1970-01-01
constexpr int64_t LastTick = 3'155'378'975'999'999'999;             // 9999-12-31T23:59:59.9999999
constexpr uint64_t KindLocal = uint64_t{1} << 63;
constexpr int64_t TickSpan = int64_t{1} << 62;

} // namespace

int64_t Encode(engine::Clock::Instant moment) {
    int64_t ticks = moment.time_since_epoch().count() + TicksBeforeUnixEpoch;
    if (ticks < 0) ticks += TickSpan;
    return static_cast<int64_t>((static_cast<uint64_t>(ticks) & (TickSpan - 1)) | KindLocal);
}

engine::Clock::Instant Decode(int64_t code) {
    int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(code) & (TickSpan - 1));
    // A count above LastTick stands for a wrapped negative one: -1 is stored as 2^62 - 1, and
    // subtracting 2^62 gives -1 again.
    if (ticks > LastTick) ticks -= TickSpan;
    return engine::Clock::Instant(engine::Clock::Ticks(ticks - TicksBeforeUnixEpoch));
}

std::string ToText(engine::Clock::Instant moment) { return std::to_string(Encode(moment)); }

std::optional<engine::Clock::Instant> FromText(std::string_view text) {
    int64_t code = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, code);
    // from_chars stops quietly at the first non-digit, so "12x" is refused only by ptr != end.
    if (error != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return Decode(code);
}

} // namespace velkar::DateTimeCode
