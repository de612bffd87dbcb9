#pragma once
#include "platform/sdk/NotificationsSdk.h"

#include <functional>
#include <string>

namespace engine::sdk {

// Shows one reminder through the desktop's notification program (notify-send, started without a
// shell) and waits for the player's answer, in a process of its own that may outlive the game: a
// click on the reminder opens the game, as a phone does. The reminder counts as shown only when the
// program says so: with an id it prints (--print-id) as soon as the notification is up, or, for a
// program without actions, by its exit status.
namespace ReminderPresenter {

struct Config {
    std::string program = "notify-send";
    std::string openLabel = "Open";
    // Seconds the program has to say whether the notification is up (a desktop with no answering
    // notification service can leave it waiting for ever), and seconds a shown notification waits
    // for its click before the presenter ends anyway.
    double answerLimit = 60.0;
    double clickLimit = 3600.0;
    // Called once, as soon as the notification is up.
    std::function<void()> onShown;
    // Every other line the program writes (its errors, for the log).
    std::function<void(const std::string& line)> onOutput;
};

enum class Outcome {
    NotShown, // the program could not be started or failed
    Closed,   // shown, and closed or expired without a click
    Opened,   // shown and clicked
};

// Blocks until the program ends: when the notification is closed, clicked or could not be shown.
Outcome Present(const Notification& notification, const Config& config);

} // namespace ReminderPresenter
} // namespace engine::sdk
