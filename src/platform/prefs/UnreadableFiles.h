#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::UnreadableFiles {

// The player's files (preferences, store ledger, games-service profile, reminders) that this
// process found but could not read, for example owned by another user after a run with sudo.
// Such a file is still the player's: its owner leaves it as it is and saves nothing over it for
// the rest of the process, and the player is told once that progress cannot be saved.

// Whether anything stands under `path`, a link or a pipe included: only then is an unreadable
// file there the player's. A path through a missing folder or through a file leads to nothing.
bool StandsThere(const std::string& path);
// Records `path` and writes an error line naming `what` it is, the path, the `reason` (a sentence
// about "it") and `instead`, what the game does meanwhile. Any thread.
void Report(std::string_view what, const std::string& path, std::string_view reason, std::string_view instead);
// True once per process, at the first call after a report: the moment to tell the player. Any thread.
bool TakeNotice();
// The paths reported so far, in order.
std::vector<std::string> Reported();
// Forgets the reports and whether the player was told (tests).
void Reset();

} // namespace engine::UnreadableFiles
