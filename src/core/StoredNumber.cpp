/*
 * Reads an integer from the preferences and lets it through only when it lies in the caller's
 * range.
 */
#include "core/StoredNumber.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"

#include <string>

namespace velkar {

int32_t StoredNumber(std::string_view key, int32_t defaultValue, int32_t lowest, int32_t highest) {
    const int32_t value = engine::PlayerPrefs::GetInt(key, defaultValue);
    // Both ends count as inside: with 0..10 and a default of 5, a stored 10 is returned, while 11
    // is logged and read as 5.
    if (value >= lowest && value <= highest) return value;
    engine::Log::Error("Stored " + std::string(key) + " " + std::to_string(value) + " is outside " +
                       std::to_string(lowest) + ".." + std::to_string(highest) + "; using " +
                       std::to_string(defaultValue));
    return defaultValue;
}

} // namespace velkar
