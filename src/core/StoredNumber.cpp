/*
 * Guards integers on their way into and out of the preferences: reading swaps a number outside the
 * range for the default, while writing moves it to the nearest bound.
 */
#include "core/StoredNumber.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"

#include <algorithm>
#include <string>

namespace velkar {

int32_t StoredNumber(std::string_view key, int32_t defaultValue, int32_t lowest, int32_t highest) {
    const int32_t value = engine::PlayerPrefs::GetInt(key, defaultValue);
    if (value >= lowest && value <= highest) return value;
    engine::Log::Error("Stored " + std::string(key) + " " + std::to_string(value) + " is outside " +
                       std::to_string(lowest) + ".." + std::to_string(highest) + "; using " +
                       std::to_string(defaultValue));
    // The bad entry stays in the preferences, so each read logs it again until a write replaces
    // it.
    return defaultValue;
}

int32_t StoreNumber(std::string_view key, int64_t value, int32_t lowest, int32_t highest) {
    // Clamped while still 64 bits wide, so the narrowing cannot wrap: 2147483652 under a cap of
    // 2147483647 becomes 2147483647.
    const auto stored = static_cast<int32_t>(std::clamp<int64_t>(value, lowest, highest));
    if (stored != value) {
        engine::Log::Error(std::string(key) + " " + std::to_string(value) + " is outside " + std::to_string(lowest) +
                           ".." + std::to_string(highest) + "; stored as " + std::to_string(stored));
    }
    engine::PlayerPrefs::SetInt(key, stored);
    return stored;
}

} // namespace velkar
