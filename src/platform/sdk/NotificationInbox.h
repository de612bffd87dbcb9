#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

// The channel through which a reminder the player opened reaches the game that holds the data
// folder: a folder beside the lock ("opened-notifications") with one small file per opening,
// written whole (temporary file and rename) by the process that saw the click and taken by the game.
namespace NotificationInbox {

// The most openings one look takes; the rest wait for the next look.
inline constexpr std::size_t MaxPerLook = 16;

// Leaves `callback` for the game of the data folder `dataDir`. Empty on success, else why not.
std::string Deliver(const std::string& dataDir, std::string_view callback);

// The callbacks left in `dataDir`, oldest first, each removed as it is taken. A file that is too
// long or holds control characters is refused with a log line and removed too.
std::vector<std::string> Take(const std::string& dataDir);

} // namespace NotificationInbox
} // namespace engine::sdk
