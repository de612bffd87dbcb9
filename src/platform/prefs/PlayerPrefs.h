#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Engine;

// The preferences store as the game sees it: 32-bit integer and string entries with defaults.
// Writes are visible to reads at once; Save() writes every entry to storage atomically. Attached
// to an engine, the store also saves by itself: soon after an entry changes (at most once every
// SaveInterval seconds of real time, so a burst of changes costs one save), when the application
// is paused and when it quits. Main thread only.
//
// On disk: a JSON file {"format":"velkar-prefs","version":1,"ints":{...},"strings":{...}}, and
// beside it "<file>.bak", the last good copy, written the same atomic way after every save.
// Entries that this game cannot read as their section's type stay in the file as they are.
namespace PlayerPrefs {

inline constexpr double SaveInterval = 0.25;

// Opens (or creates on first save) the store kept in `filePath`. A missing file is a fresh
// installation; a corrupt or foreign one is logged and replaced by the last good copy or the defaults.
// Each damaged file is kept aside under a name of its own, "<file>.corrupt-<UTC time>". A file or
// copy that is there but cannot be read (another user's, say) is reported to UnreadableFiles and
// never saved over: the store plays on the copy or the defaults and saves nothing until reopened,
// or, when only the copy is unreadable, saves the file alone.
void Open(const std::string& filePath);
// Saves soon after changes, on pause and on quit of this engine.
void AttachTo(Engine& engine);
// Forgets every entry without touching storage (tests open a fresh store per case).
void Close();

int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
// A key holds one type at a time: setting an int replaces a string of the same key and back.
void SetInt(std::string_view key, int32_t value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetString(std::string_view key, std::string_view value);
// Also true for an entry of the file that could not be read as its type.
bool HasKey(std::string_view key);
// Writes the entries to storage now; false (and an error line in the log) when that failed. When
// storage refuses (a read-only or full folder) the player is told once by a toast; the store
// tries again at the next change, pause or quit. Always false, writing nothing, while an
// unreadable file is in the way.
bool Save();

// The file the store was opened on; empty when closed.
const std::string& FilePath();
// Whether an entry changed since the last successful save (or open).
bool HasUnsavedChanges();
// Whether Open found the file or its last good copy from an earlier run, also when both were damaged
// and the store started from the defaults: the installation is not a fresh one.
bool FoundEarlierFile();

// The clock, in seconds, that spaces the saves after changes; the steady clock unless a test sets
// its own (nullptr restores it).
void SetClock(double (*now)());

} // namespace PlayerPrefs
} // namespace engine
