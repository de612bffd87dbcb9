#pragma once
#include "platform/runtime/Clock.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine::sdk {

// The name of the plug-in's own diamond picture, for a reminder's small icon.
inline constexpr std::string_view DiamondIcon = "icon_diamond";

// One reminder as the game hands it to the local-notification plug-in.
struct Notification {
    int id = 0;
    std::string smallIcon;
    std::string largeIcon;
    std::string title;
    std::string message;
    bool multiLine = false;
    std::string callbackData;
};

// The local-notification plug-in: reminders shown by the system after a delay, whether the game runs
// or not, and the record of the one that opened the game in this launch.
class NotificationsSdk {
public:
    virtual ~NotificationsSdk() = default;
    // An identifier no reminder kept by this installation has, nor one handed out before it (until
    // the count passes the largest int and starts again from 1).
    virtual int GenerateNotificationId() = 0;
    // Shows the notification `delay` from now. Throws std::runtime_error when it cannot be kept.
    virtual void SendNotification(const Notification& notification, Clock::Ticks delay) = 0;
    // The callback data of the reminder the player opened the game through, or nothing.
    virtual std::optional<std::string> OpenedNotificationCallback() const = 0;
    // The callback data of a reminder the player opened while the game runs, oldest first, each
    // handed out once; nothing when none is waiting.
    virtual std::optional<std::string> TakeOpenedWhileRunning() = 0;
    // Whether the plug-in's records show reminders from an earlier launch of this installation,
    // shown, pending or damaged alike.
    virtual bool ScheduledBefore() const = 0;
    // When the installation's first reminder was scheduled, as far as those records tell.
    virtual std::optional<Clock::Instant> FirstScheduledAt() const = 0;
};

// The installed plug-in; null while none is.
NotificationsSdk* Notifications();

} // namespace engine::sdk
