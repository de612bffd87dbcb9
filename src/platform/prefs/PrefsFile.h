#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using PrefsValue = std::variant<int32_t, std::string>;
using PrefsEntries = std::map<std::string, PrefsValue, std::less<>>;

// Entries of a section that this game cannot read as that section's type ("ints" or "strings"),
// each as its parsed JSON value. They are written back as found, so that nothing in the file is lost
// because this version of the game does not understand it.
struct PrefsKept {
    std::map<std::string, nlohmann::json, std::less<>> ints;
    std::map<std::string, nlohmann::json, std::less<>> strings;
    bool empty() const { return ints.empty() && strings.empty(); }
};

// What reading one preferences file found. Notes never quote the file's contents, since the
// entries may be worth something to the player and the log is shared.
struct PrefsFileRead {
    enum class State { Missing, Unreadable, Damaged, Good };
    State state = State::Missing;
    std::string reason;             // why it is unreadable or damaged
    PrefsEntries entries;           // Good only
    PrefsKept kept;                 // Good only: entries kept as they stand
    std::vector<std::string> notes; // Good only: entries converted or kept, each a sentence naming the key
};

// Reads and checks a file written by SerialisePrefs.
PrefsFileRead ReadPrefsFile(const std::string& path);

// The file's text: {"format":"velkar-prefs","version":1,"ints":{...},"strings":{...}}, keys sorted.
// A kept entry goes back into its section unless `entries` holds the same key.
// Bytes that are not UTF-8 cannot be stored in JSON text and come back as U+FFFD.
std::string SerialisePrefs(const PrefsEntries& entries, const PrefsKept& kept = {});

} // namespace engine
