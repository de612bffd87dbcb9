#pragma once
#include "platform/sdk/LocalNotifications.h"

#include <optional>
#include <string>
#include <vector>

namespace velkar {

// `velkar --present-reminder ID`: shows the reminder ID of the data folder's reminders file and
// waits for the player's answer. Says `LocalNotifications::ShownLine` on its standard output once
// the reminder is up, then lets go of its output (the game that started it may quit); a click starts
// `game` with --from-notification and the reminder's callback data. Returns 0 when it was shown.
int PresentReminder(int id, const std::vector<std::string>& game);

// The reminders of the current data folder as a game (or a timer's start) keeps them: their file,
// their presenter (`game` --present-reminder), the folder's inbox and, where the desktop has a
// per-user service manager, a timer for each pending reminder.
engine::sdk::LocalNotifications::Config RemindersConfig(const std::vector<std::string>& game,
                                                        std::optional<std::string> openedWith);

// `velkar --show-reminders`, what a reminder's timer starts while the game may be closed: shows the
// due reminders of the data folder unless a game holds it (that game shows them), and ends once
// their presenters said whether they are up. Returns 0 unless the folder cannot be locked.
int ShowDueReminders(const std::vector<std::string>& game);

} // namespace velkar
