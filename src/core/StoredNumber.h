#pragma once
#include <cstdint>
#include <string_view>

namespace velkar {

// A stored integer that must lie in [lowest, highest]: a missing entry reads as `defaultValue`,
// and a stored number outside the range (an edited or damaged file) reads as `defaultValue` too,
// with an error line naming the key and the number.
int32_t StoredNumber(std::string_view key, int32_t defaultValue, int32_t lowest, int32_t highest);

} // namespace velkar
