#include "platform/sdk/ReminderPresenter.h"

#include "platform/device/ChildProcess.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace engine::sdk::ReminderPresenter {
namespace {

// The icon the desktop knows the game by (its desktop entry's).
constexpr const char* DesktopIcon = "com.example.velkar";
// The notification's own click, in the desktop notification protocol.
constexpr const char* DefaultAction = "default";

struct Run {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool succeeded = false;
    std::vector<std::string> lines;
};

// Runs the program to its end and hands each line to `onLine` as it comes (on the reading thread).
// False when it could not start; `succeeded` is its exit status.
bool RunToEnd(const std::vector<std::string>& argv, bool throughTerminal, double answerLimit, double runLimit,
              std::function<void(const std::string&)> onLine, bool& succeeded, std::string& whyNot,
              std::function<bool(const std::string&)> answers = {}) {
    auto run = std::make_shared<Run>();
    ChildProcess::Reading reading;
    reading.answers = std::move(answers);
    reading.throughTerminal = throughTerminal;
    reading.firstLineLimit = answerLimit;
    reading.runLimit = runLimit;
    reading.onLine = std::move(onLine);
    reading.onExit = [run](bool ok) {
        std::lock_guard lock(run->mutex);
        run->done = true;
        run->succeeded = ok;
        run->ended.notify_all();
    };
    whyNot = ChildProcess::StartReading(argv, std::move(reading));
    if (!whyNot.empty()) return false;
    std::unique_lock lock(run->mutex);
    run->ended.wait(lock, [&run] { return run->done; });
    succeeded = run->succeeded;
    return true;
}

// Whether the program offers actions and prints the notification's id: notify-send 0.7.10 and later.
bool OffersActions(const std::string& program, double answerLimit) {
    std::mutex mutex;
    bool actions = false, printId = false;
    bool succeeded = false;
    std::string whyNot;
    RunToEnd({program, "--help"}, false, answerLimit, answerLimit, [&](const std::string& line) {
        std::lock_guard lock(mutex);
        actions = actions || line.find("--action") != std::string::npos;
        printId = printId || line.find("--print-id") != std::string::npos;
    }, succeeded, whyNot);
    std::lock_guard lock(mutex);
    return actions && printId;
}

bool IsPositiveNumber(const std::string& line) {
    return !line.empty() && line.size() <= 10 && line != "0" && std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

Outcome Present(const Notification& notification, const Config& config) {
    std::vector<std::string> argv{config.program, "--app-name=Velkar", std::string("--icon=") + DesktopIcon};
    const bool withActions = OffersActions(config.program, config.answerLimit);
    if (withActions) {
        argv.push_back("--print-id");
        argv.push_back(std::string("--action=") + DefaultAction + "=" + config.openLabel);
        argv.push_back("--wait");
    }
    argv.insert(argv.end(), {"--", notification.title, notification.message});
    std::mutex mutex;
    bool shown = false, opened = false;
    auto onLine = [&](const std::string& line) {
        std::unique_lock lock(mutex);
        if (withActions && !shown && IsPositiveNumber(line)) {
            shown = true;
            lock.unlock();
            if (config.onShown) config.onShown();
        } else if (withActions && shown && line == DefaultAction) {
            opened = true;
        } else if (!(withActions && line == "0")) {
            lock.unlock();
            if (config.onOutput) config.onOutput(line);
        }
    };
    bool succeeded = false;
    std::string whyNot;
    // The program buffers what it prints into a pipe until it ends; a terminal has each line at once.
    // Without actions the program answers only by ending, so it has the answer's time alone.
    const double runLimit = withActions ? config.clickLimit : config.answerLimit;
    // With actions only the notification's id answers: notify-send that cannot reach the desktop's
    // notification service complains and then waits for ever.
    std::function<bool(const std::string&)> answers;
    if (withActions) answers = IsPositiveNumber;
    if (!RunToEnd(argv, true, config.answerLimit, runLimit, onLine, succeeded, whyNot, answers)) {
        if (config.onOutput) config.onOutput(whyNot);
        return Outcome::NotShown;
    }
    std::lock_guard lock(mutex);
    if (!withActions) {
        if (succeeded && config.onShown) config.onShown();
        return succeeded ? Outcome::Closed : Outcome::NotShown;
    }
    if (!shown) return Outcome::NotShown;
    return opened ? Outcome::Opened : Outcome::Closed;
}

} // namespace engine::sdk::ReminderPresenter
