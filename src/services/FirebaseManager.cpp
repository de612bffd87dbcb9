/*
 * Starts the analytics service and sends the game's events to it. Initialize asks the SDK to check
 * its dependencies, the answer is carried to the main thread, and OnDependenciesChecked then
 * switches collection on, hooks up push messages and sets FirebaseIsReady. Events pass through
 * Send, which drops them until that flag is set; nothing is queued for later. Once ready, the
 * next-day login check runs.
 */
#include "services/FirebaseManager.h"

#include "core/DateTimeCode.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalSdks.h"

namespace velkar {
namespace {

std::atomic<bool> checkStarted{false};
bool checkFailed = false; // main thread

} // namespace

std::atomic<bool> FirebaseManager::FirebaseIsReady{false};

void FirebaseManager::Initialize() {
    engine::sdk::AnalyticsSdk* sdk = engine::sdk::Analytics();
    if (!sdk) {
        engine::Log::Error("Could not resolve all Firebase dependencies: no analytics SDK installed");
        // Nothing will ever answer, so nobody is to wait for an answer.
        checkFailed = true;
        return;
    }
    // exchange returns the old value, so of several calls only the first to see false starts a
    // check, and the push handlers are not subscribed twice.
    if (checkStarted.exchange(true)) return;
    // The notice may come on any thread; everything it does happens on the main thread, since the
    // next-day check uses the preferences store.
    engine::MainThreadQueue* mainThread = &engine::Engine::Current().MainThread();
    sdk->CheckAndFixDependenciesAsync([mainThread](engine::sdk::DependencyStatus status) {
        mainThread->Post([status] { OnDependenciesChecked(status); });
    });
}

// False means either that the check passed or that no answer has come yet; FirebaseIsReady tells
// the two apart.
bool FirebaseManager::DependencyCheckFailed() { return checkFailed; }

void FirebaseManager::OnDependenciesChecked(engine::sdk::DependencyStatus status) {
    if (status != engine::sdk::DependencyStatus::Available) {
        FirebaseIsReady.store(false, std::memory_order_release);
        checkFailed = true;
        engine::Log::Error("Could not resolve all Firebase dependencies: " +
                           std::string(engine::sdk::StatusName(status)));
        return;
    }
    if (engine::sdk::AnalyticsSdk* sdk = engine::sdk::Analytics()) sdk->SetAnalyticsCollectionEnabled(true);
    if (engine::sdk::PushMessagingSdk* push = engine::sdk::PushMessaging()) {
        engine::MainThreadQueue* mainThread = &engine::Engine::Current().MainThread();
        push->SetTokenRegistrationOnInitEnabled(false);
        push->SubscribeTokenReceived([mainThread](const void* sender, const engine::sdk::TokenReceivedEventArgs& token) {
            // The token is captured by value, because the call runs later, when the notice's own
            // arguments may be gone.
            mainThread->Post([sender, token] { OnTokenReceived(sender, token); });
        });
        push->SubscribeMessageReceived(
            [mainThread](const void* sender, const engine::sdk::MessageReceivedEventArgs& message) {
                mainThread->Post([sender, message] { OnMessageReceived(sender, message); });
            });
    }
    // Must come before FirebaseInitialized: Send drops events while the flag is false, and the
    // next-day event would be lost for good, since its key is stored before it is sent.
    FirebaseIsReady.store(true, std::memory_order_release);
    FirebaseInitialized();
}

void FirebaseManager::FirebaseInitialized() {
    if (engine::PlayerPrefs::HasKey(NextDayEventKey)) return;
    const engine::Clock::Instant now = engine::Clock::Now();
    // With no stored first entry the present moment stands in, so the day comparison below finds
    // the same day and sends nothing. The key itself is not written here.
    const std::string stored = engine::PlayerPrefs::GetString(TimeOfFirstEntryKey, DateTimeCode::ToText(now));
    const std::optional<engine::Clock::Instant> firstEntry = DateTimeCode::FromText(stored);
    if (!firstEntry) {
        engine::Log::Warning("TimeOfFirstEntry is not a date-time code; the next-day check is skipped");
        return;
    }
    // A later local calendar day than the first entry's, so the first launch itself never counts.
    if (engine::Clock::LocalDayNumber(now) <= engine::Clock::LocalDayNumber(*firstEntry)) return;
    // Only the key's presence is tested above, so storing it limits the event to once per
    // preferences store.
    engine::PlayerPrefs::SetString(NextDayEventKey, "aaa");
    CustomEvent("next_day_login");
}

std::string FirebaseManager::RedactedToken(const std::string& token) {
    // A 152-character token beginning with "abcdef" is logged as "abcdef... (152 characters)".
    return token.substr(0, 6) + "... (" + std::to_string(token.size()) + " characters)";
}

void FirebaseManager::OnTokenReceived(const void*, const engine::sdk::TokenReceivedEventArgs& token) {
    engine::Log::Info("Received Registration Token: " + RedactedToken(token.Token));
}

void FirebaseManager::OnMessageReceived(const void*, const engine::sdk::MessageReceivedEventArgs& message) {
    engine::Log::Info("Received a new message from: " + message.Message.From);
}

void FirebaseManager::Send(const std::string& eventName) {
    // The acquire pairs with the release store in OnDependenciesChecked, so a thread that sees
    // true also sees the setup done before it.
    if (!FirebaseIsReady.load(std::memory_order_acquire)) return;
    if (engine::sdk::AnalyticsSdk* sdk = engine::sdk::Analytics()) sdk->LogEvent(eventName);
}

void FirebaseManager::CustomEvent(const std::string& eventName) {
    // Written even when Send then drops the event, so this line does not prove that it was sent.
    engine::Log::Debug("Firebase CustomEvent: " + eventName);
    Send(eventName);
}

void FirebaseManager::LevelCompletedEvent(int level) { Send("level_" + std::to_string(level) + "_completed"); }

void FirebaseManager::GameStartedEvent() { Send("game_started"); }

void FirebaseManager::NotifactionOpenedEvent(const std::string& notificationName) {
    Send("notification_opened_" + notificationName);
}

// Clears the flags so that Initialize can start a new check. Stored preferences stay, so a
// next-day event already sent is not repeated.
void FirebaseManager::ResetForNewProcess() {
    FirebaseIsReady.store(false, std::memory_order_release);
    checkStarted.store(false);
    checkFailed = false;
}

} // namespace velkar
