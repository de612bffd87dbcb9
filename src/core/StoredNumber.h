#pragma once
#include <cstdint>
#include <string_view>

namespace velkar {

// A stored integer that must lie in [lowest, highest]: a missing entry reads as `defaultValue`,
// and a stored number outside the range (an edited or damaged file) reads as `defaultValue` too,
// with an error line naming the key and the number.
int32_t StoredNumber(std::string_view key, int32_t defaultValue, int32_t lowest, int32_t highest);

// Stores `value` under `key` held to the same range, so that nothing is saved that the next start
// would refuse: a value past a cap is stored as that cap, with an error line naming the key, the
// value and the cap. Wide, so a sum that would overflow 32 bits reaches here whole and is capped.
// Returns what was stored.
int32_t StoreNumber(std::string_view key, int64_t value, int32_t lowest, int32_t highest);

} // namespace velkar
