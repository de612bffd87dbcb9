#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using PrefsValue = std::variant<int32_t, std::string>;
using PrefsEntries = std::map<std::string, PrefsValue, std::less<>>;

// What reading one preferences file found. Reasons never quote the file's contents, since the
// entries may be worth something to the player and the log is shared.
struct PrefsFileRead {
    enum class State { Missing, Unreadable, Damaged, Good };
    State state = State::Missing;
    std::string reason;                   // why it is unreadable or damaged
    PrefsEntries entries;                 // Good only
    std::vector<std::string> rejections;  // Good only: entries left out, each a sentence naming the key
};

// Reads and checks a file written by SerialisePrefs.
PrefsFileRead ReadPrefsFile(const std::string& path);

// The file's text: {"format":"velkar-prefs","version":1,"ints":{...},"strings":{...}}, keys sorted.
// Bytes that are not UTF-8 cannot be stored in JSON text and come back as U+FFFD.
std::string SerialisePrefs(const PrefsEntries& entries);

bool IsValidUtf8(std::string_view text);

} // namespace engine
