#pragma once
#include "platform/sdk/NotificationsSdk.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

// The desktop's notification plug-in. Scheduled reminders are kept in a file with their due
// moments on the game's clock, so they fall due in real time whether the game runs or not; a due
// reminder is shown through the desktop's notification program (notify-send, started without a
// shell) when the game next looks, and is shown once. A damaged file is kept aside and the game goes
// on with none; one that cannot be read is left as it is and nothing is saved over it. Main thread only.
class LocalNotifications final : public NotificationsSdk {
public:
    struct Config {
        std::string file;                       // empty: reminders are kept in memory only
        std::optional<std::string> openedWith;  // --from-notification
        std::string program = "notify-send";
        bool readOnly = false;                  // only looks: a damaged file stays where it is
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
    bool ScheduledBefore() const override { return foundFile_; }
    std::optional<Clock::Instant> FirstScheduledAt() const override;

    // Shows every reminder due at `now` and not shown yet; returns how many were shown. A reminder
    // that cannot be shown (no notification program) stays due for the next look.
    int ShowDue(Clock::Instant now);
    const std::vector<Reminder>& Reminders() const { return reminders_; }
    // One line per reminder, for --list-notifications: id, due local time, state, callback, title.
    std::string Listing(Clock::Instant now) const;

    // The longest callback text a notification may carry (a longer one given from outside is refused).
    static constexpr std::size_t MaxCallbackBytes = 64;
    // Whether text from outside may stand for callback data: short, and no control characters.
    static bool IsAcceptableCallback(std::string_view text);

private:
    void Load();
    void Save();

    Config config_;
    std::vector<Reminder> reminders_;
    int nextId_ = 1;
    bool foundFile_ = false;
};

} // namespace engine::sdk
