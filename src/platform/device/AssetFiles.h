#pragma once
#include <optional>
#include <string>

namespace engine::Assets {

// Data files shipped with the game (settings, track templates) live under one folder, the asset
// root. It starts as the source tree's assets/ folder; installs and tests point it elsewhere.
void SetRoot(std::string dir);
std::string Root();

// The whole text of the file at relativePath under the root, or nullopt after an error line in the
// log when it is missing or unreadable. Absolute paths and paths that climb out of the root with
// ".." are refused the same way, so a data file can never make the game read outside its assets.
std::optional<std::string> ReadText(const std::string& relativePath);

} // namespace engine::Assets
