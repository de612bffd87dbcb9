/*
 * Loads the game's settings from a shipped JSON file, lays a user's file over them and answers
 * typed lookups by dotted key. LoadLocked flattens the shipped values into one map, reads the
 * declared forms, and hands both to ApplyUserFile, which replaces only values that exist already
 * and pass the checks. All of it lives in one State behind a mutex, which the public functions
 * take and the helpers taking a State& expect to be held. A lookup before any load reads the
 * shipped file alone, so Load or LoadInstalled has to run first for the user's values to count.
 */
#include "platform/settings/Settings.h"

#include "platform/device/AppPaths.h"
#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"
#include "platform/log/Log.h"
#include "platform/settings/TextPattern.h"

#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace engine::Settings {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr std::string_view FormatName = "velkar-settings";
constexpr int FormatVersion = 1;
// Identifiers, keys and links are far shorter; a longer text is refused before any pattern sees it.
constexpr std::size_t MaxTextLength = 2048;
// Dotted keys of the shipped file are at most three parts long.
constexpr std::size_t MaxKeyDepth = 8;

// The declared shape of one setting; an absent member is not checked. Pattern and length apply to
// a text or to each text of a list, count to the number of entries in a list.
struct Form {
    std::optional<TextPattern> pattern;
    std::optional<std::size_t> length;
    std::optional<std::size_t> count;
};

// `loaded` means that a load was tried, not that it succeeded. The std::less<> comparator lets the
// map be searched by string_view without building a string.
struct State {
    std::mutex mutex;
    bool loaded = false;
    std::map<std::string, Json, std::less<>> values;
};

// Built on first use, which C++ makes thread-safe, so other static objects can read settings while
// they are being constructed.
State& TheState() {
    static State state;
    return state;
}

// Keys come from the files too, so an absurdly long one is cut in the log.
std::string Quoted(std::string_view key) {
    // A key of 150 bytes is logged as its first 100, followed by "...\" (150 characters)".
    constexpr std::size_t Shown = 100;
    if (key.size() <= Shown) return "\"" + std::string(key) + "\"";
    return "\"" + std::string(key.substr(0, Shown)) + "...\" (" + std::to_string(key.size()) + " characters)";
}

// Other covers what no getter returns: fractions, null, integers beyond 32 bits and lists holding
// anything but strings.
enum class Kind { String, Integer, Bool, StringList, Other };

Kind KindOf(const Json& value) {
    if (value.is_string()) return Kind::String;
    if (value.is_boolean()) return Kind::Bool;
    if (value.is_number_integer()) {
        const std::optional<int64_t> v = JsonFile::AsInteger(&value);
        // 2147483647 is an Integer and 2147483648 is Other, so GetInt never has to narrow a value
        // that does not fit. A number written as 3.0 is not an integer to nlohmann::json and ends
        // as Other too.
        const bool fits = v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
        return fits ? Kind::Integer : Kind::Other;
    }
    if (value.is_array()) {
        for (const Json& element : value) {
            if (!element.is_string()) return Kind::Other;
        }
        // An empty list has no entry to object to, so it counts as a list of strings.
        return Kind::StringList;
    }
    return Kind::Other;
}

// The phrases complete both "must be ..." in ApplyUserFile and "is not ..." in Lookup, so a new
// one has to read well after either.
const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::String: return "a string";
    case Kind::Integer: return "a 32-bit integer";
    case Kind::Bool: return "true or false";
    case Kind::StringList: return "a list of strings";
    case Kind::Other: break;
    }
    return "a supported value";
}

// Settings files are a few kilobytes; the caps leave room for a hundred times that.
constexpr JsonFile::Limits FileLimits{.maxBytes = 1u << 20, .maxDepth = 16};

// The file's JSON; nullopt (and `why`, completing "<file> ...") when it is missing or refused.
std::optional<Json> ReadJson(const std::string& path, std::string& why) {
    JsonFile::JsonRead read = JsonFile::Read(path, FileLimits);
    if (read.Good()) return std::move(read.value);
    // ApplyUserFile compares `why` with exactly "missing" to stay silent about an absent user
    // file; change the word in both places.
    why = read.state == JsonFile::JsonRead::State::Missing ? "missing" : "is refused (" + read.reason + ")";
    return std::nullopt;
}

// Every leaf under `values` by its dotted key. Objects nested deeper than MaxKeyDepth are logged
// by key (as `what` says) and left out; the walk keeps its own stack.
std::map<std::string, Json, std::less<>> Flatten(const Json& values, const std::string& what) {
    // For example {"a":{"b":1},"c":2} becomes "a.b" = 1 and "c" = 2. An empty object leaves no
    // key. Where a name containing a dot yields the same key as a nested value, the one walked
    // later wins.
    std::map<std::string, Json, std::less<>> out;
    struct Pending {
        const Json* node;
        std::string prefix;
        std::size_t depth;
    };
    std::vector<Pending> pending{{&values, std::string{}, 0}};
    while (!pending.empty()) {
        // Taken out of the vector before the loop, because the push_back below can reallocate it.
        // `node` points into the caller's `values`, which stays untouched during the walk.
        const auto [node, prefix, depth] = std::move(pending.back());
        pending.pop_back();
        for (const auto& [name, value] : node->items()) {
            std::string key = prefix.empty() ? name : prefix + "." + name;
            if (!value.is_object()) {
                out[std::move(key)] = value;
            } else if (depth + 1 >= MaxKeyDepth) {
                // The root has depth 0, and a leaf in an object of depth d has d + 1 key parts.
                // Objects down to depth 7 are walked, so the longest key has 8 parts; one that
                // would have depth 8 is dropped with all it holds.
                Log::Error(what + ": setting " + Quoted(key) + " is nested deeper than " +
                           std::to_string(MaxKeyDepth) + " levels; ignored");
            } else {
                pending.push_back({&value, std::move(key), depth + 1});
            }
        }
    }
    return out;
}

// Why the file's "format" and "version" rule it out; empty when they do not. `required`: both
// must be there.
std::string HeaderFault(const Json& root, bool required) {
    const Json* format = JsonFile::Field(root, "format");
    // A "format" that is present must be the right text in either case; an absent one is a fault
    // only when `required`. "version" follows the same rule, so a user file may leave both out but
    // may not state wrong ones.
    if (format ? JsonFile::AsText(format) == nullptr || *JsonFile::AsText(format) != FormatName : required) {
        return std::string("is not a settings file of this game (its \"format\" is not \"") + std::string(FormatName) + "\")";
    }
    const Json* versionField = JsonFile::Field(root, "version");
    if (!versionField) {
        return required ? "has no \"version\"" : "";
    }
    const std::optional<int64_t> version = JsonFile::AsInteger(versionField);
    if (!version || *version < 1) {
        return "has a \"version\" that is not a whole number from 1 up";
    }
    if (*version > FormatVersion) {
        return "has version " + std::to_string(*version) + ", newer than the " + std::to_string(FormatVersion) +
               " this game reads";
    }
    return {};
}

// Collects the compiled forms by setting key. An ill-formed declaration loses only its own entry,
// and that setting then gets no check beyond the general ones.
std::map<std::string, Form, std::less<>> ReadForms(const Json& root, const std::string& path) {
    std::map<std::string, Form, std::less<>> forms;
    const Json* declaredForms = JsonFile::Field(root, "forms");
    if (!declaredForms) return forms;
    if (!declaredForms->is_object()) {
        Log::Error("Settings file " + path + ": \"forms\" is not an object; no forms are checked");
        return forms;
    }
    for (const auto& [key, declared] : declaredForms->items()) {
        Form form;
        bool good = declared.is_object();
        if (const Json* pattern = JsonFile::Field(declared, "pattern"); good && pattern) {
            const std::string* text = JsonFile::AsText(pattern);
            good = text != nullptr;
            if (good) {
                form.pattern = TextPattern::Compile(*text);
                good = form.pattern.has_value();
            }
        }
        // `target` points into `form`, so one loop body fills both sizes. Once `good` is false,
        // the remaining fields are skipped and the whole form is dropped.
        for (auto [field, target] : {std::pair{"length", &form.length}, std::pair{"count", &form.count}}) {
            const Json* declaredField = JsonFile::Field(declared, field);
            if (!good || !declaredField) continue;
            const std::optional<int64_t> size = JsonFile::AsInteger(declaredField);
            // The sign is tested before the cast, since -1 would turn into a huge size_t that no
            // text could match. Zero is allowed and demands an empty text or list.
            good = size && *size >= 0;
            if (good) *target = static_cast<std::size_t>(*size);
        }
        if (!good) {
            Log::Error("Settings file " + path + ": the form of setting " + Quoted(key) + " is ill-formed; not checked");
            continue;
        }
        forms.emplace(key, std::move(form));
    }
    return forms;
}

// Why `value` does not have `form`; empty when it does. Texts over MaxTextLength fail whatever
// their form.
std::string FormFault(const Json& value, const Form& form) {
    auto textFault = [&form](const std::string& text) -> std::string {
        // The cap comes before the pattern so that matching never runs on a very long text. size()
        // counts bytes, so a character outside ASCII takes up more than one of the declared
        // length.
        if (text.size() > MaxTextLength) return "is longer than " + std::to_string(MaxTextLength) + " characters";
        if (form.length && text.size() != *form.length) {
            return "must be " + std::to_string(*form.length) + " characters long";
        }
        if (form.pattern && !form.pattern->Matches(text)) return "does not match its declared pattern";
        return {};
    };
    if (const std::string* text = JsonFile::AsText(&value)) return textFault(*text);
    if (value.is_array()) {
        if (form.count && value.size() != *form.count) {
            return "must hold " + std::to_string(*form.count) + " entries";
        }
        for (const Json& element : value) {
            const std::string* text = JsonFile::AsText(&element);
            // An entry that is not text passes here; KindOf makes such a list Kind::Other, which
            // the getters do not return.
            if (std::string fault = text ? textFault(*text) : std::string{};
                !fault.empty()) {
                return "an entry " + fault;
            }
        }
    }
    // Numbers and booleans reach this point unchecked, whatever their form declares.
    return {};
}

// Lays the user's values over state.values, which must already hold the shipped ones. A file that
// cannot be read, has a wrong header or lacks "values" is ignored as a whole, while a bad single
// value costs only its own key.
void ApplyUserFile(State& state, const std::string& userPath,
                   const std::map<std::string, Form, std::less<>>& forms) {
    std::string why;
    const std::optional<Json> root = ReadJson(userPath, why);
    if (!root) {
        if (why != "missing") {
            Log::Error("User settings file " + userPath + " " + why + "; using the shipped settings");
        }
        return;
    }
    if (root->is_object()) {
        if (const std::string fault = HeaderFault(*root, false); !fault.empty()) {
            Log::Error("User settings file " + userPath + " " + fault + "; using the shipped settings");
            return;
        }
    }
    const Json* values = JsonFile::ObjectField(*root, "values");
    if (!values) {
        Log::Error("User settings file " + userPath + " has no \"values\" object; using the shipped settings");
        return;
    }
    for (auto& [key, value] : Flatten(*values, "User settings file " + userPath)) {
        // The shipped file decides which settings exist and of which kind each is, so a user file
        // can neither add a key nor turn a number into a string.
        const auto shipped = state.values.find(key);
        if (shipped == state.values.end()) {
            Log::Error("User settings file " + userPath + ": unknown setting " + Quoted(key) + " ignored");
            continue;
        }
        std::string fault;
        const Kind expected = KindOf(shipped->second);
        if (KindOf(value) != expected) {
            fault = std::string("must be ") + KindName(expected);
        } else {
            const auto form = forms.find(key);
            // A setting without a declared form is checked against an empty one, which still
            // applies the MaxTextLength cap.
            fault = FormFault(value, form != forms.end() ? form->second : Form{});
        }
        if (!fault.empty()) {
            Log::Error("User setting " + Quoted(key) + " in " + userPath + " is ill-formed (" + fault +
                       "); using the shipped default");
            continue;
        }
        shipped->second = std::move(value);
    }
}

// The caller holds the mutex. False means that no settings are available; a refused user file or a
// shipped value that misses its form is logged and still gives true.
bool LoadLocked(State& state, const std::string& shippedPath, const std::string& userPath) {
    state.values.clear();
    // Set before anything can fail, so after a failed load the lookups do not read the file and
    // log its error again each time.
    state.loaded = true;
    if (shippedPath.empty()) {
        Log::Error("The game's data folder was not found; no settings are available");
        return false;
    }
    std::string why;
    const std::optional<Json> root = ReadJson(shippedPath, why);
    if (!root) {
        Log::Error("Shipped settings file " + shippedPath + " " + why + "; no settings are available");
        return false;
    }
    std::string fault = root->is_object() ? HeaderFault(*root, true) : "is not a settings file of this game";
    const Json* values = JsonFile::ObjectField(*root, "values");
    if (fault.empty() && !values) fault = "has no \"values\" object";
    if (!fault.empty()) {
        Log::Error("Shipped settings file " + shippedPath + " " + fault + "; no settings are available");
        return false;
    }
    state.values = Flatten(*values, "Shipped settings file " + shippedPath);
    const auto forms = ReadForms(*root, shippedPath);
    for (const auto& [key, form] : forms) {
        const auto value = state.values.find(key);
        if (value == state.values.end()) {
            Log::Error("Settings file " + shippedPath + ": a form is declared for the unknown setting " + Quoted(key));
        } else if (std::string fault = FormFault(value->second, form); !fault.empty()) {
            // Only logged: the shipped value stays in use, as there is no further default to fall
            // back on.
            Log::Error("Shipped setting " + Quoted(key) + " " + fault);
        }
    }
    if (!userPath.empty()) ApplyUserFile(state, userPath, forms);
    return true;
}

// Empty when the game's data folder is missing, never a name that the working folder could answer.
std::string ShippedFile() {
    const std::string dir = AppPaths::AssetsDir();
    return dir.empty() ? std::string() : (fs::path(dir) / "settings.json").string();
}

void EnsureLoaded(State& state) {
    // Passes no user path, so a lookup that comes too early sees shipped values only. A later Load
    // clears and replaces them.
    if (!state.loaded) LoadLocked(state, ShippedFile(), {});
}

// The value under `key` when it is of `kind`; otherwise an error line and nullopt.
std::optional<Json> Lookup(std::string_view key, Kind kind) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    EnsureLoaded(state);
    const auto it = state.values.find(key);
    if (it == state.values.end()) {
        Log::Error("Setting " + Quoted(key) + " does not exist");
        return std::nullopt;
    }
    if (KindOf(it->second) != kind) {
        Log::Error("Setting " + Quoted(key) + " is not " + KindName(kind));
        return std::nullopt;
    }
    // Copied while the lock is held, so a Load on another thread cannot pull the value away from
    // the getter.
    return it->second;
}

} // namespace

bool Load(const std::string& shippedPath, const std::string& userPath) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Replaces everything loaded before, even when this load fails. std::mutex is not recursive,
    // so code already holding the lock has to call LoadLocked and not this function.
    return LoadLocked(state, shippedPath, userPath);
}

// Takes no lock itself, because Load does.
bool LoadInstalled() {
    return Load(ShippedFile(), (fs::path(AppPaths::ConfigDir()) / "settings.json").string());
}

// True for a value of any kind, including those no getter returns, so it does not promise that a
// given getter will succeed.
bool Has(std::string_view key) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    EnsureLoaded(state);
    return state.values.contains(key);
}

// A missing key or a value of another kind gives an empty string after an error line. The result
// looks the same as a stored empty text; Has tells a missing key apart.
std::string GetString(std::string_view key) {
    const auto value = Lookup(key, Kind::String);
    return value ? value->get<std::string>() : std::string{};
}

int GetInt(std::string_view key) {
    const auto value = Lookup(key, Kind::Integer);
    // Lookup has already confirmed the 32-bit range, so get<int> does not truncate. The fallback 0
    // can also be a stored value.
    return value ? value->get<int>() : 0;
}

// Only JSON true and false count; a 1 or "true" in the file is another kind and gives false with
// an error line.
bool GetBool(std::string_view key) {
    const auto value = Lookup(key, Kind::Bool);
    return value ? value->get<bool>() : false;
}

std::vector<std::string> GetStringList(std::string_view key) {
    const auto value = Lookup(key, Kind::StringList);
    // The conversion relies on KindOf having found each entry to be a string, since get would
    // throw on any other.
    return value ? value->get<std::vector<std::string>>() : std::vector<std::string>{};
}

} // namespace engine::Settings
