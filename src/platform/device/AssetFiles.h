#pragma once
#include "platform/files/JsonFile.h"

#include <cstddef>
#include <optional>
#include <string>

namespace engine::Assets {

// Data files shipped with the game (settings, track templates) live under one folder, the asset
// root. It starts as AppPaths::AssetsDir(); tests point it elsewhere.
void SetRoot(std::string dir);
std::string Root();

// The whole text of the file at relativePath under the root, or nullopt after an error line in the
// log when it is missing or unreadable. Absolute paths and paths that climb out of the root with
// ".." are refused the same way, so a data file can never make the game read outside its assets.
// Files over maxBytes are refused the same way, before anything is read.
std::optional<std::string> ReadText(const std::string& relativePath, std::size_t maxBytes = 4u << 20);

// The data file at relativePath through the JSON reader. A path leaving the root is Unreadable
// after its error line; every other refusal is the caller's to log.
JsonFile::JsonRead ReadJson(const std::string& relativePath, const JsonFile::Limits& limits = {});

} // namespace engine::Assets
