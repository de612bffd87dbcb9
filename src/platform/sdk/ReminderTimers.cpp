/*
 * Turns the pending reminders into systemd user timers, one per reminder, which all start one
 * shared service that runs the game's command with --show-reminders. ForThisDesktop finds out
 * whether and where units can be kept. Schedule then brings that directory in line with the whole
 * pending list and leaves the systemctl commands to a chain of child processes. The unit names
 * start with a hash of the data folder, so games on different folders leave each other's timers
 * alone.
 */
#include "platform/sdk/ReminderTimers.h"

#include "platform/device/ChildProcess.h"
#include "platform/device/Sha256.h"
#include "platform/files/CappedFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>

namespace engine::sdk {
namespace {

namespace fs = std::filesystem;

// An existing unit file that cannot be read whole within this size counts as changed and is
// written anew.
constexpr std::size_t MaxUnitBytes = 16u << 10;

bool IsAbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && fs::path(value).is_absolute();
}

// The due moment in the manager's calendar: the game's clock may run off the system's (--now).
std::string CalendarMoment(Clock::Instant due) {
    // With the game's clock an hour ahead, a reminder due at 15:00 is written as 14:00. Rounding
    // to whole seconds hides the tiny gap between the two clock readings, which could otherwise
    // alter the text and make an unchanged timer look new.
    const auto offset = std::chrono::round<std::chrono::seconds>(
        Clock::Now() - std::chrono::time_point_cast<Clock::Ticks>(std::chrono::system_clock::now()));
    std::string text = Clock::FormatUtc(due - offset).substr(0, 19);
    text[10] = ' ';
    return text + " UTC";
}

// One command for the service manager, and the files to remove once it has ended.
struct Step {
    std::vector<std::string> argv;
    std::vector<fs::path> removeAfter;
};

// Each step once the one before has ended, on the waiting threads, so the game never waits.
void RunInTurn(std::shared_ptr<const std::vector<Step>> steps, std::size_t next) {
    if (next >= steps->size()) return;
    // The callback shares ownership of the steps, which keeps them alive after Schedule has
    // returned. It ignores the exit status, so a command that fails still has its files removed
    // and the next step run.
    const std::string why = ChildProcess::Start((*steps)[next].argv, [steps, next](bool) {
        for (const fs::path& file : (*steps)[next].removeAfter) {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
        RunInTurn(steps, next + 1);
    });
    if (!why.empty()) Log::Info("The service manager cannot be told of the reminder timers: " + why);
}

} // namespace

// Nothing is returned when no user manager's socket is found or no configuration directory can be
// named.
std::optional<ReminderTimers::Config> ReminderTimers::ForThisDesktop(std::vector<std::string> command,
                                                                     std::vector<std::pair<std::string, std::string>> environment,
                                                                     const std::string& folder) {
    Config config;
    config.command = std::move(command);
    config.environment = std::move(environment);
    config.folder = folder;
    if (IsAbsoluteVariable("VELKAR_TIMER_DIR")) {
        config.unitDir = std::getenv("VELKAR_TIMER_DIR");
        // Without a manager command Schedule only writes and removes files.
        config.systemctl.clear();
        return config;
    }
    std::error_code ec;
    if (!IsAbsoluteVariable("XDG_RUNTIME_DIR") ||
        fs::symlink_status(fs::path(std::getenv("XDG_RUNTIME_DIR")) / "systemd" / "private", ec).type() != fs::file_type::socket) {
        return std::nullopt;
    }
    const fs::path base = IsAbsoluteVariable("XDG_CONFIG_HOME") ? fs::path(std::getenv("XDG_CONFIG_HOME"))
                          : std::getenv("HOME")                 ? fs::path(std::getenv("HOME")) / ".config"
                                                                : fs::path();
    if (base.empty()) return std::nullopt;
    config.unitDir = (base / "systemd" / "user").string();
    return config;
}

// The same folder gives the same prefix at every start, which is how timers from earlier runs are
// found again. The prefix is built from config_, so config_ has to be declared before it.
ReminderTimers::ReminderTimers(Config config)
    : config_(std::move(config)), prefix_("velkar-reminder-" + Sha256Hex(config_.folder).substr(0, 12) + "-") {}

// Quotes one word for a unit file, or gives nothing for control characters, since a line break
// would end the setting. Percent signs are doubled because systemd expands them, dollar signs only
// in a command line: a$b% becomes "a$$b%%" there and "a$b%%" in an environment line.
std::optional<std::string> ReminderTimers::Quoted(std::string_view text, bool command) {
    std::string out = "\"";
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
        if (c == '\\' || c == '"') out += '\\';
        if (c == '%' || (command && c == '$')) out += c;
        out += c;
    }
    return out + "\"";
}

std::string ReminderTimers::UnitName(int id, std::string_view suffix) const {
    return prefix_ + std::to_string(id) + std::string(suffix);
}

// Persistent makes up for a moment missed while the manager was not running, and AccuracySec
// replaces systemd's default leeway of a minute. The service is not told which timer started it.
std::string ReminderTimers::TimerUnit(int id, Clock::Instant due) const {
    return "[Unit]\nDescription=Velkar reminder " + std::to_string(id) + "\n\n[Timer]\nOnCalendar=" + CalendarMoment(due) +
           "\nPersistent=true\nAccuracySec=1s\nUnit=" + prefix_ + "show.service\n\n[Install]\nWantedBy=timers.target\n";
}

// Empty when the command is missing, its program has no absolute path or a word cannot be quoted.
std::string ReminderTimers::ServiceUnit() const {
    if (config_.command.empty() || !fs::path(config_.command.front()).is_absolute()) return {};
    std::string exec;
    std::vector<std::string> argv = config_.command;
    argv.push_back("--show-reminders");
    for (const std::string& arg : argv) {
        const std::optional<std::string> quoted = Quoted(arg, true);
        if (!quoted) return {};
        exec += (exec.empty() ? "" : " ") + *quoted;
    }
    std::string environment;
    for (const auto& [name, value] : config_.environment) {
        const std::optional<std::string> quoted = Quoted(name + "=" + value, false);
        // A name holding an equals sign would shift the split: "a=b" with value "c" would set a to
        // "b=c".
        if (!quoted || name.empty() || name.find('=') != std::string::npos) return {};
        environment += "Environment=" + *quoted + "\n";
    }
    // The reminders' presenters wait for the player after this start has ended; they are not its to stop.
    return "[Unit]\nDescription=Shows the due Velkar reminders\n\n[Service]\nType=oneshot\nKillMode=process\n" + environment +
           "ExecStart=" + exec + "\n";
}

// Takes the complete list, as any timer of this folder missing from it is removed. A second call
// with the same list finds equal files and starts no command. Returns why it failed, or an empty
// text.
std::string ReminderTimers::Schedule(const std::vector<std::pair<int, Clock::Instant>>& pending) {
    const std::string service = ServiceUnit();
    if (service.empty()) return "the game's command cannot be written into a unit file";
    const fs::path dir(config_.unitDir);
    std::vector<std::string> wanted, enable, stale;
    std::string failure;
    auto write = [&](const std::string& name, const std::string& text) {
        const Files::CappedRead now = Files::ReadCapped((dir / name).string(), MaxUnitBytes);
        if (now.state == Files::CappedRead::State::Good && now.bytes == text) return false;
        if (const std::string why = WriteFileAtomically((dir / name).string(), text); !why.empty()) failure = why;
        return failure.empty();
    };
    const fs::path serviceFile = dir / (prefix_ + "show.service");
    // With nothing pending the folder's service goes with its last timer.
    const bool serviceChanged = !pending.empty() && write(serviceFile.filename().string(), service);
    for (const auto& [id, due] : pending) {
        const std::string name = UnitName(id, ".timer");
        wanted.push_back(name);
        // The write stands first so that it also happens when the service has changed, in which
        // case every pending timer is enabled again.
        if (write(name, TimerUnit(id, due)) || serviceChanged) enable.push_back(name);
    }
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix_) && name.ends_with(".timer") && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
            stale.push_back(name);
        }
    }
    std::vector<fs::path> gone;
    for (const std::string& name : stale) gone.push_back(dir / name);
    if (pending.empty() && fs::exists(serviceFile, ec)) gone.push_back(serviceFile);
    if (config_.systemctl.empty()) {
        for (const fs::path& file : gone) fs::remove(file, ec);
    } else if (!enable.empty() || !gone.empty()) {
        // Stale timers are stopped before their files go, and the manager reads new files before
        // it starts them.
        auto steps = std::make_shared<std::vector<Step>>();
        const auto command = [this](std::initializer_list<std::string> words, const std::vector<std::string>& units) {
            std::vector<std::string> argv = config_.systemctl;
            argv.insert(argv.end(), words);
            argv.insert(argv.end(), units.begin(), units.end());
            return argv;
        };
        if (!stale.empty()) {
            steps->push_back({command({"disable", "--now"}, stale), gone});
        } else {
            // With no stale timer the only file here can be the service's, which no timer needs
            // any more, so it can go before the reload.
            for (const fs::path& file : gone) fs::remove(file, ec);
        }
        steps->push_back({command({"daemon-reload"}, {}), {}});
        if (!enable.empty()) steps->push_back({command({"enable", "--now"}, enable), {}});
        RunInTurn(steps, 0);
    }
    // Reported only here, so one file that cannot be written does not keep stale timers from being
    // removed.
    if (!failure.empty()) return "a unit file cannot be written: " + failure;
    Log::Info("Reminder timers: " + std::to_string(pending.size()) + " pending, " + std::to_string(stale.size()) + " removed");
    return {};
}

} // namespace engine::sdk
