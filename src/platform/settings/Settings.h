#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::Settings {

// The identifiers and keys of the outside services, store links and product identifiers. They come
// from the settings file shipped with the game, and a player's own file may override single values:
//   shipped: {"format":"velkar-settings","version":1,"values":{...},"forms":{"ads.appId":{...}}}
//   user:    {"values":{...}}, optionally with the same "format" and a "version"
// A file of another format or of a newer version is reported and not used (for the user file: the
// shipped values stand). Values are nested objects read with dotted keys ("ads.appId"). A form may
// declare, per key, "pattern" (a TextPattern the whole text must match), "length" (exact
// characters) and, for lists, "count"; pattern and length then apply to each element. No text may
// be longer than 2048 characters. A user value of the wrong type or form is logged by key and the
// shipped value kept. Values are never written to the log. Safe to call from any thread.

// Replaces the loaded settings. An empty `userPath`, or a missing user file, means no overrides.
// False when the shipped file could not be used (every read then fails with an error line).
bool Load(const std::string& shippedPath, const std::string& userPath);
// Load() with the installed files: AppPaths::AssetsDir()/settings.json and
// AppPaths::ConfigDir()/settings.json.
bool LoadInstalled();

// Reads before any Load() use the shipped file alone. A missing key or one of another type gives
// an error line naming the key and an empty value.
bool Has(std::string_view key);
std::string GetString(std::string_view key);
int GetInt(std::string_view key);
bool GetBool(std::string_view key);
std::vector<std::string> GetStringList(std::string_view key);

} // namespace engine::Settings
