/*
 * Looks up members of parsed JSON and checks a value's kind before handing it out. Null passes
 * through as absent, so a result of Field can go straight into the As functions. Returned pointers
 * refer into the caller's JSON tree and last only as long as it does.
 */
#include "platform/files/JsonFields.h"

#include <limits>

namespace engine::JsonFile {

using Json = nlohmann::json;

const Json* Field(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* AsText(const Json* value) {
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

std::optional<int64_t> AsInteger(const Json* value) {
    if (!value) return std::nullopt;
    // Unsigned goes first because the signed get_ptr accepts unsigned values too:
    // 9223372036854775808, one past the int64_t maximum, would otherwise come out negative.
    if (const auto* u = value->get_ptr<const Json::number_unsigned_t*>()) {
        if (*u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(*u);
    }
    if (const auto* i = value->get_ptr<const Json::number_integer_t*>()) return *i;
    return std::nullopt;
}

std::optional<double> AsNumber(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

std::optional<bool> AsBool(const Json* value) {
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

const Json* AsObject(const Json* value) { return value && value->is_object() ? value : nullptr; }

const Json* AsArray(const Json* value) { return value && value->is_array() ? value : nullptr; }

} // namespace engine::JsonFile
