#pragma once
#include "platform/runtime/Clock.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::sdk {

// Pending reminders as persistent timers of the desktop's per-user service manager (systemd's user
// instance), so that a reminder shows at its moment while the game is closed: each timer starts
// `velkar --show-reminders` for the data folder, and one that fell due while the computer was off
// fires at the next login. Each data folder has timers of its own ("velkar-reminder-<folder>-<id>").
// The unit files quote every argument for the manager's own parser; no shell runs. The manager is
// told in the background, never waited for.
class ReminderTimers {
public:
    struct Config {
        std::string unitDir;                    // where the unit files are written
        // The manager's command; empty: the unit files are only written (for tests).
        std::vector<std::string> systemctl = {"systemctl", "--user"};
        std::vector<std::string> command;       // the game, with its folder flags; "--show-reminders" is added
        std::vector<std::pair<std::string, std::string>> environment; // for the service, such as XDG_DATA_HOME
        std::string folder;                     // the data folder the timers belong to
    };

    // The configuration of this desktop: $VELKAR_TIMER_DIR, when set, takes the unit files and no
    // manager is told; otherwise $XDG_CONFIG_HOME/systemd/user where the user's manager runs
    // ($XDG_RUNTIME_DIR/systemd/private). Nothing without either.
    static std::optional<Config> ForThisDesktop(std::vector<std::string> command,
                                                std::vector<std::pair<std::string, std::string>> environment,
                                                const std::string& folder);

    explicit ReminderTimers(Config config);

    // Makes the folder's timers those of `pending` (reminder id, due moment on the game's clock):
    // writes the missing or changed ones and removes the rest. Empty on success, else why not (the
    // reminders then still show while the game runs).
    std::string Schedule(const std::vector<std::pair<int, Clock::Instant>>& pending);

    // The unit files' texts, as written. Empty when the command or environment cannot be written
    // safely (a control character, a relative program).
    std::string TimerUnit(int id, Clock::Instant due) const;
    std::string ServiceUnit() const;
    std::string UnitName(int id, std::string_view suffix) const;

    // One argument or assignment in the double quotes of a unit file: backslash and quote escaped,
    // '%' doubled (a specifier otherwise) and, for a command, '$' doubled (a variable otherwise).
    // Nothing for text with a control character.
    static std::optional<std::string> Quoted(std::string_view text, bool command);

private:
    Config config_;
    std::string prefix_; // "velkar-reminder-<folder>-"
};

} // namespace engine::sdk
