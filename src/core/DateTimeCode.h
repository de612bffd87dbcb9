#pragma once
#include "platform/runtime/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkar::DateTimeCode {

// The stored form of a local moment ("TimeOfFirstEntry"): bits 0 to 61 count 100 ns ticks of
// universal time since 0001-01-01T00:00:00 of the proleptic Gregorian calendar (2^62 added to a
// negative count), bit 62 is 0 and bit 63 is 1, marking a local time. As a signed number it is
// therefore negative.
int64_t Encode(engine::Clock::Instant moment);
// Bits 0 to 61 back to the moment; the two marker bits are not checked.
engine::Clock::Instant Decode(int64_t code);

// The decimal text of the code, as stored.
std::string ToText(engine::Clock::Instant moment);
// The whole text must be one signed 64-bit decimal integer; anything else gives nothing.
std::optional<engine::Clock::Instant> FromText(std::string_view text);

} // namespace velkar::DateTimeCode
