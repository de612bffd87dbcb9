#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace engine::AppPaths {

// Where the game keeps its files. By default the XDG base directories of the user, each with a
// "velkar" folder: data ($XDG_DATA_HOME or ~/.local/share), state ($XDG_STATE_HOME or
// ~/.local/state), config ($XDG_CONFIG_HOME or ~/.config). With `dataDir` (the --data-dir flag)
// everything lives under that one folder instead (DIR/data, DIR/state, DIR/config), so tests and
// experiments never touch a player's real files. Calling it again starts over.
void Init(std::optional<std::string> dataDir);

// Each folder is created the first time it is asked for (an error line when that fails). Before
// Init they are the user's XDG folders.
std::string DataDir();
std::string StateDir();
std::string ConfigDir();
// The data shipped with the game, found from the executable, never from where it was built: the
// first of AssetCandidates() that holds a settings.json, or empty when none does.
std::string AssetsDir();
// $VELKAR_ASSETS alone when it is set; otherwise "assets" next to the executable (a build tree)
// and then "../share/velkar" from it (an installed prefix).
std::vector<std::string> AssetCandidates();
// The running executable's own path, empty when the system does not tell.
std::string Executable();
// Whether `dir` holds every one of those files.
bool HoldsFiles(const std::string& dir, std::initializer_list<const char*> relativePaths);

std::string PrefsFile();   // DataDir()/prefs.json
std::string LogFile();     // StateDir()/velkar.log
std::string RemindersFile(); // DataDir()/reminders.json

} // namespace engine::AppPaths
