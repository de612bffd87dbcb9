#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::JsonFile {

// Checked reads of the values a file holds. A file may put any value anywhere, so every reader
// asks through these: a value that is absent or of another kind reads as null or nothing, and
// none of them throws.

// The member `key` of `object`; null when `object` is not an object or has no such member.
const nlohmann::json* Field(const nlohmann::json& object, std::string_view key);

// The value when it is of that kind; null or nothing when it is absent (null) or of another kind.
const std::string* AsText(const nlohmann::json* value);
// A whole number within int64_t (7.0 is not one: it was written as a fraction).
std::optional<int64_t> AsInteger(const nlohmann::json* value);
// Any number, whole or not.
std::optional<double> AsNumber(const nlohmann::json* value);
std::optional<bool> AsBool(const nlohmann::json* value);
const nlohmann::json* AsObject(const nlohmann::json* value);
const nlohmann::json* AsArray(const nlohmann::json* value);

// The member `key` of `object`, read as above.
inline const std::string* TextField(const nlohmann::json& object, std::string_view key) {
    return AsText(Field(object, key));
}
inline std::optional<int64_t> IntegerField(const nlohmann::json& object, std::string_view key) {
    return AsInteger(Field(object, key));
}
inline std::optional<double> NumberField(const nlohmann::json& object, std::string_view key) {
    return AsNumber(Field(object, key));
}
inline std::optional<bool> BoolField(const nlohmann::json& object, std::string_view key) {
    return AsBool(Field(object, key));
}
inline const nlohmann::json* ObjectField(const nlohmann::json& object, std::string_view key) {
    return AsObject(Field(object, key));
}
inline const nlohmann::json* ArrayField(const nlohmann::json& object, std::string_view key) {
    return AsArray(Field(object, key));
}

} // namespace engine::JsonFile
