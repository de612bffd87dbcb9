#pragma once
#include "platform/sdk/NotificationsSdk.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::sdk {

// The desktop's notification plug-in. Scheduled reminders are kept in a file with their due
// moments on the game's clock, so they fall due in real time whether the game runs or not. A due
// reminder is handed to a presenter, a process of its own (`velkar --present-reminder ID`, started
// without a shell) that shows it and, when it is clicked, opens the game; the reminder counts as
// shown once the presenter says it is up, and one that could not be shown is tried again after a
// back-off. Openings reach the game through the data folder's inbox (NotificationInbox). A damaged
// file is kept aside and the game goes on with none; one that cannot be read is left as it is and
// nothing is saved over it. Main thread only.
class LocalNotifications final : public NotificationsSdk {
public:
    struct Config {
        std::string file;                       // empty: reminders are kept in memory only
        std::optional<std::string> openedWith;  // --from-notification
        // The presenter's program and its first arguments; the reminder's id is added. Empty: none.
        std::vector<std::string> presenter;
        // Shows a due reminder in the game itself, where no presenter is set or no program can be
        // started (a web page); true when it is up, false to try again at the next ShowDue (say,
        // while another message still shows). It then counts as shown. May be empty. `open` is
        // the player's tap on it: it opens the reminder as a click on the desktop's notification
        // opens it in a running game (TakeOpenedWhileRunning); main thread, and nothing once this
        // plug-in is gone.
        std::function<bool(const Notification&, std::function<void()> open)> showInGame;
        std::string inboxDir;                   // the data folder whose openings this game takes; empty: none
        bool readOnly = false;                  // only looks: a damaged file stays where it is
        // Told the reminders not shown yet (id, due moment) at the start and whenever they change,
        // to show them while the game is closed (ReminderTimers); may be empty.
        std::function<void(const std::vector<std::pair<int, Clock::Instant>>& pending)> schedule;
    };
    struct Reminder {
        Notification notification;
        Clock::Instant due;
        bool shown = false;
        std::optional<Clock::Instant> scheduledAt; // unknown for reminders kept by older games

    };

    // Reads the file and installs itself as the current plug-in while it lives.
    explicit LocalNotifications(Config config);
    ~LocalNotifications() override;
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    int GenerateNotificationId() override;
    void SendNotification(const Notification& notification, Clock::Ticks delay) override;
    std::optional<std::string> OpenedNotificationCallback() const override { return config_.openedWith; }
    std::optional<std::string> TakeOpenedWhileRunning() override;
    // How many reminders were opened while the game ran, so far.
    int OpenedWhileRunningCount() const { return openedWhileRunningCount_; }
    bool ScheduledBefore() const override { return foundFile_; }
    std::optional<Clock::Instant> FirstScheduledAt() const override;

    // Records what the presenters said, takes the openings of the inbox, and starts showing every
    // reminder due at `now` that is not shown, not being shown and not waiting out a back-off.
    // Returns how many reminders it recorded as shown. Never waits for a presenter.
    int ShowDue(Clock::Instant now);
    // Records what the presenters said by `now`; returns how many reminders it recorded as shown.
    int RecordPresenters(Clock::Instant now);
    // Waits, at most `seconds`, until every presenter started has said whether its reminder is up.
    bool WaitWhileShowing(double seconds);
    // The presenter's line that says its reminder is up.
    static constexpr std::string_view ShownLine = "velkar-reminder-shown";
    // The longest a failed reminder waits before it is tried again; the wait doubles from a minute.
    static constexpr Clock::Ticks LongestBackOff = std::chrono::hours(1);
    const std::vector<Reminder>& Reminders() const { return reminders_; }
    // One line per reminder, for --list-notifications: id, due local time, state, callback, title.
    std::string Listing(Clock::Instant now) const;

    // The longest callback text a notification may carry (a longer one given from outside is refused).
    static constexpr std::size_t MaxCallbackBytes = 64;
    // Whether text from outside may stand for callback data: short, and no control characters.
    static bool IsAcceptableCallback(std::string_view text);

private:
    struct Presenters;
    struct Attempt {
        bool showing = false;
        int failures = 0;
        Clock::Instant retryAt{};
        Clock::Instant startedAt{};
    };

    void Load();
    void Save();
    void TakeInbox(bool atStart);
    // A reminder opened while this game runs, to be paid at the start menu.
    void OpenedWhileRunning(std::string callback);
    void Start(int id, Clock::Instant now);
    void Failed(int id, Clock::Instant now);
    int ShowInGame(Clock::Instant now);
    void KeepShown();
    void TellSchedule() const;

    Config config_;
    std::vector<Reminder> reminders_;
    int nextId_ = 1;
    bool foundFile_ = false;
    std::shared_ptr<Presenters> presenters_;
    std::map<int, Attempt> attempts_;
    std::deque<std::string> openedWhileRunning_;
    int openedWhileRunningCount_ = 0;
    bool toldCannotShow_ = false;
    // What the in-game reminders' taps reach this plug-in through, so that a late tap after it is
    // gone finds nothing.
    std::shared_ptr<LocalNotifications*> self_ = std::make_shared<LocalNotifications*>(this);
};

} // namespace engine::sdk
