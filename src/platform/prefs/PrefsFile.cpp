/*
 * Turns the preferences file into typed entries and back into JSON text. ReadPrefsFile first
 * settles whether the file as a whole is usable, then sorts its values one by one: those that can
 * be read go to `entries`, the others to `kept`, and each oddity adds a note for the caller to
 * log. SerialisePrefs takes the same two collections and returns the text, leaving the writing to
 * its caller.
 */
#include "platform/prefs/PrefsFile.h"

#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr std::string_view FormatName = "velkar-prefs";
// The reader accepts this number alone. Raising it makes every file saved so far, and its copy,
// read as Damaged unless ReadPrefsFile also learns the old number.
constexpr int FormatVersion = 1;

using Json = nlohmann::json;

// Starts from a fresh result, so a failed read carries no entries, kept values or notes.
PrefsFileRead Failed(PrefsFileRead::State state, std::string reason) {
    PrefsFileRead read;
    read.state = state;
    read.reason = std::move(reason);
    return read;
}

bool FitsInt32(const Json& value, int32_t& out) {
    const std::optional<int64_t> v = JsonFile::AsInteger(&value);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(*v);
    return true;
}

// 7.0 is 7; 7.5 is not an integer.
bool WholeNumber(const Json& value, int32_t& out) {
    const std::optional<double> number = value.is_number_float() ? JsonFile::AsNumber(&value) : std::nullopt;
    if (!number) return false;
    const double v = *number;
    // Written as a negated "inside the range" so that NaN, which fails both comparisons, is
    // refused too. It must precede the cast, which is undefined for a double outside int32_t:
    // 2147483648.0 stops here.
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return false;
    if (v != std::trunc(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// "500" is 500; " 500", "+500", "5e2" and "500 gems" are not read as numbers.
bool IntegerText(const Json& value, int32_t& out) {
    const std::string* textField = JsonFile::AsText(&value);
    if (!textField) return false;
    const std::string& text = *textField;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '-')) return false;
    // from_chars stops at the first character it cannot use, so "500 gems" puts 500 in `out` and
    // still returns false: `out` counts only when the result is true. A lone "-" and "99999999999"
    // fail through `error`.
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The one place where the file's bytes are read and parsed.
PrefsFileRead ReadJson(const std::string& path, Json& root) {
    using State = PrefsFileRead::State;
    JsonFile::JsonRead file = JsonFile::Read(path);
    // Unreadable stays apart from Damaged because PlayerPrefs acts differently on them: it keeps a
    // damaged file aside and may save anew, but never saves over an unreadable one.
    switch (file.state) {
    case JsonFile::JsonRead::State::Good: break;
    case JsonFile::JsonRead::State::Missing: return Failed(State::Missing, {});
    case JsonFile::JsonRead::State::Unreadable: return Failed(State::Unreadable, std::move(file.reason));
    case JsonFile::JsonRead::State::TooLarge:
    case JsonFile::JsonRead::State::TooDeep:
    case JsonFile::JsonRead::State::NotJson: return Failed(State::Damaged, std::move(file.reason));
    }
    root = std::move(file.value);
    PrefsFileRead read;
    read.state = State::Good;
    return read;
}

} // namespace

PrefsFileRead ReadPrefsFile(const std::string& path) {
    using State = PrefsFileRead::State;
    Json root;
    PrefsFileRead read = ReadJson(path, root);
    if (read.state != State::Good) return read;
    if (const std::string* format = JsonFile::TextField(root, "format"); !format || *format != FormatName) {
        return Failed(State::Damaged, "it is not a preferences file of this game");
    }
    if (JsonFile::NumberField(root, "version") != FormatVersion) {
        return Failed(State::Damaged, "its format version is not supported");
    }
    // Stands in for an absent section, which counts as having no entries. The references below may
    // point at it, so it has to live as long as they do.
    const Json empty = Json::object();
    const Json* intsField = JsonFile::Field(root, "ints");
    const Json* stringsField = JsonFile::Field(root, "strings");
    const Json& ints = intsField ? *intsField : empty;
    const Json& strings = stringsField ? *stringsField : empty;
    if (!ints.is_object() || !strings.is_object()) {
        return Failed(State::Damaged, "its \"ints\" or \"strings\" section is not an object");
    }

    // Integers are sorted before strings because the string loop looks in `entries` to find keys
    // already taken by an integer. For each value the strict reading is tried first, so 7 passes
    // without a note while 7.0 and "7" give the same entry with one.
    for (const auto& [key, value] : ints.items()) {
        int32_t v = 0;
        if (FitsInt32(value, v)) {
            read.entries.emplace(key, v);
        } else if (WholeNumber(value, v)) {
            read.entries.emplace(key, v);
            read.notes.push_back("entry " + Quoted(key) + " is a whole number written with a fraction; read as an integer");
        } else if (IntegerText(value, v)) {
            read.entries.emplace(key, v);
            read.notes.push_back("entry " + Quoted(key) + " is an integer written as text; read as an integer");
        } else {
            read.kept.ints.emplace(key, value);
            read.notes.push_back("entry " + Quoted(key) + " is not a 32-bit integer; kept in the file as it is");
        }
    }
    for (const auto& [key, value] : strings.items()) {
        const std::string* text = JsonFile::AsText(&value);
        // No conversion is tried here, unlike for integers: a 5 under "strings" is set aside
        // rather than read as "5".
        if (!text) {
            read.kept.strings.emplace(key, value);
            read.notes.push_back("entry " + Quoted(key) + " is not a string; kept in the file as it is");
        } else if (read.entries.contains(key)) {
            read.kept.strings.emplace(key, value);
            read.notes.push_back("entry " + Quoted(key) +
                                 " is both an integer and a string; the integer is read, the string kept in the file");
        } else {
            read.entries.emplace(key, *text);
        }
    }
    return read;
}

std::string SerialisePrefs(const PrefsEntries& entries, const PrefsKept& kept) {
    Json ints = Json::object();
    Json strings = Json::object();
    for (const auto& [key, value] : entries) {
        // The type held now picks the section, not the form the value had in the file: a "500"
        // read from "ints" is written back as 500. A third type in PrefsValue would need a branch
        // here, since std::get throws on it.
        if (const auto* i = std::get_if<int32_t>(&value)) {
            ints[key] = *i;
        } else {
            strings[key] = std::get<std::string>(value);
        }
    }
    for (const auto& [section, from] : {std::pair{&ints, &kept.ints}, std::pair{&strings, &kept.strings}}) {
        for (const auto& [key, value] : *from) {
            if (!entries.contains(key)) (*section)[key] = value;
        }
    }
    Json root = Json::object();
    root["format"] = FormatName;
    root["version"] = FormatVersion;
    root["ints"] = std::move(ints);
    root["strings"] = std::move(strings);
    // With the default strict handler dump would throw on invalid UTF-8, and one bad string would
    // stop the whole save; `replace` writes U+FFFD for the bad bytes instead. The `false` leaves
    // non-ASCII text unescaped.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace engine
