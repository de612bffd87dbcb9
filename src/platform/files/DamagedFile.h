#pragma once
#include <string>

namespace engine {

// Moves a damaged file out of the way rather than letting it be overwritten, so nothing the player
// had is destroyed by the game and the file can still be looked at: it becomes
// "<path>.corrupt-<UTC time>", or "...-2", "-3" and so on when that name is taken, each damage
// keeping its own copy. Returns the name it was kept under, empty after an error line when that failed.
std::string KeepDamagedFileAside(const std::string& path);

} // namespace engine
