#include "app/ReminderRun.h"

#include "platform/device/AppPaths.h"
#include "platform/device/ChildProcess.h"
#include "platform/device/InstanceLock.h"
#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/runtime/Clock.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/ReminderPresenter.h"
#include "platform/sdk/ReminderTimers.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace velkar {

int PresentReminder(int id, const std::vector<std::string>& game) {
    // Whoever reads this output may be gone long before the player answers.
    std::signal(SIGPIPE, SIG_IGN);
    engine::sdk::LocalNotifications::Config config;
    config.file = engine::AppPaths::RemindersFile();
    config.readOnly = true;
    const engine::sdk::LocalNotifications reminders(config);
    const auto& all = reminders.Reminders();
    const auto it = std::find_if(all.begin(), all.end(), [id](const auto& r) { return r.notification.id == id; });
    if (it == all.end()) {
        std::fprintf(stderr, "velkar: no reminder %d is kept in %s\n", id, config.file.c_str());
        return 1;
    }
    engine::sdk::ReminderPresenter::Config presenter;
    presenter.onShown = [] {
        std::printf("%s\n", std::string(engine::sdk::LocalNotifications::ShownLine).c_str());
        std::fflush(stdout);
        if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    };
    presenter.onOutput = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    const auto outcome = engine::sdk::ReminderPresenter::Present(it->notification, presenter);
    if (outcome == engine::sdk::ReminderPresenter::Outcome::NotShown) return 1;
    if (outcome == engine::sdk::ReminderPresenter::Outcome::Opened) {
        const std::string& callback = it->notification.callbackData;
        if (!engine::sdk::LocalNotifications::IsAcceptableCallback(callback)) return 0;
        std::vector<std::string> argv = game;
        argv.insert(argv.end(), {"--from-notification", callback});
        // The game decides: a running one on this folder takes the opening, otherwise this starts one.
        // It keeps this process's output, which no longer leads to a game that may have quit.
        if (const std::string why = engine::ChildProcess::Start(argv); !why.empty()) {
            std::fprintf(stderr, "velkar: cannot open the game: %s\n", why.c_str());
        }
    }
    return 0;
}

engine::sdk::LocalNotifications::Config RemindersConfig(const std::vector<std::string>& game,
                                                        std::optional<std::string> openedWith) {
    engine::sdk::LocalNotifications::Config config;
    config.file = engine::AppPaths::RemindersFile();
    config.openedWith = std::move(openedWith);
    config.presenter = game;
    config.presenter.push_back("--present-reminder");
    config.inboxDir = engine::AppPaths::DataDir();
    // Where no presenter can run, a due reminder shows over the game, after the message before it,
    // and a tap on it opens it as a click on the desktop's notification does.
    config.showInGame = [](const engine::sdk::Notification& n, std::function<void()> open) {
        if (engine::Toast::Active()) return false;
        engine::Toast::Show(n.title + "\n" + n.message, 1, engine::FontFamily::Regular, std::move(open));
        return true;
    };
    std::vector<std::pair<std::string, std::string>> environment;
    if (game.size() == 1) {
        // Without --data-dir the folders come from the XDG variables, which the service manager
        // need not share with the player's shell.
        const auto parent = [](const std::string& dir) { return std::filesystem::path(dir).parent_path().string(); };
        environment = {{"XDG_DATA_HOME", parent(engine::AppPaths::DataDir())},
                       {"XDG_STATE_HOME", parent(engine::AppPaths::StateDir())},
                       {"XDG_CONFIG_HOME", parent(engine::AppPaths::ConfigDir())}};
    }
    auto timers = engine::sdk::ReminderTimers::ForThisDesktop(game, environment, engine::AppPaths::DataDir());
    // A folder of --data-dir (tests, experiments) leaves the player's service manager alone.
    if (timers && game.size() > 1 && !timers->systemctl.empty()) timers.reset();
    if (!timers) {
        engine::Log::Info("No per-user service manager: reminders show while the game runs or at its next start");
        return config;
    }
    auto scheduler = std::make_shared<engine::sdk::ReminderTimers>(std::move(*timers));
    config.schedule = [scheduler](const std::vector<std::pair<int, engine::Clock::Instant>>& pending) {
        if (const std::string why = scheduler->Schedule(pending); !why.empty()) {
            engine::Log::Warning("Reminders cannot be left with the service manager (" + why +
                                 "); they show while the game runs or at its next start");
        }
    };
    return config;
}

int ShowDueReminders(const std::vector<std::string>& game) {
    const engine::InstanceLock::Result lock = engine::InstanceLock::Take(engine::AppPaths::DataDir());
    if (lock.outcome == engine::InstanceLock::Outcome::Busy) return 0;
    if (lock.outcome == engine::InstanceLock::Outcome::Unavailable) {
        std::fprintf(stderr, "velkar: cannot lock %s (%s)\n", lock.lockFile.c_str(), lock.reason.c_str());
        return 1;
    }
    engine::Log::SetFile(engine::AppPaths::LogFile());
    engine::sdk::LocalNotifications::Config config = RemindersConfig(game, std::nullopt);
    // Openings waiting in the inbox are the next game's.
    config.inboxDir.clear();
    engine::sdk::LocalNotifications reminders(config);
    reminders.ShowDue(engine::Clock::Now());
    // A presenter says within moments whether its reminder is up; one that hangs is not waited for.
    reminders.WaitWhileShowing(30.0);
    reminders.RecordPresenters(engine::Clock::Now());
    // The service manager is told of the timers that are no longer needed before this ends.
    engine::ChildProcess::WaitForAll(5.0);
    return 0;
}

} // namespace velkar
