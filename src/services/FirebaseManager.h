#pragma once
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/PushMessagingSdk.h"

#include <atomic>
#include <string>
#include <string_view>

namespace velkar {

// The analytics service: the SDK's start-up check, the readiness flag, every named game event,
// the once-per-installation next-day event and two log-only push-messaging handlers.
class FirebaseManager {
public:
    // Published with release once the check succeeded (on the main thread), read with acquire.
    static std::atomic<bool> FirebaseIsReady;

    // Preference keys: the moment of the first launch (a date-time code) and the marker of a sent
    // next-day event.
    static constexpr std::string_view TimeOfFirstEntryKey = "TimeOfFirstEntry";
    static constexpr std::string_view NextDayEventKey = "NextDayEvent";

    // Starts the check; its outcome is applied on the main thread of the current engine, in a later
    // frame. Further calls do nothing: the check is made once.
    static void Initialize();
    // Whether the start-up check has answered with a failure, or could not be made for want of an
    // analytics SDK; such a check is never made again.
    static bool DependencyCheckFailed();
    // The next-day check, run once readiness is reached. Main thread.
    static void FirebaseInitialized();
    static void OnTokenReceived(const void* sender, const engine::sdk::TokenReceivedEventArgs& token);
    static void OnMessageReceived(const void* sender, const engine::sdk::MessageReceivedEventArgs& message);

    static void CustomEvent(const std::string& eventName);
    static void LevelCompletedEvent(int level);
    static void GameStartedEvent();
    static void NotifactionOpenedEvent(const std::string& notificationName);

    // The token as the log may show it: its first 6 characters and its length.
    static std::string RedactedToken(const std::string& token);
    // A fresh process's state, for tests that start the service more than once.
    static void ResetForNewProcess();

private:
    static void OnDependenciesChecked(engine::sdk::DependencyStatus status);
    static void Send(const std::string& eventName);
};

} // namespace velkar
