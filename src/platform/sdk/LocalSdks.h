#pragma once
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/EventsFile.h"
#include "platform/sdk/InstallAttributionSdk.h"
#include "platform/sdk/PushMessagingSdk.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/sdk/UsageAnalyticsSdk.h"

#include <chrono>
#include <memory>
#include <string>

namespace engine {
class Engine;
}

namespace engine::sdk {

// How the desktop stand-ins of the event SDKs behave.
struct LocalSdkConfig {
    std::string eventsFile; // empty: events are kept nowhere
    std::chrono::milliseconds dependencyCheckDelay{300};
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    std::chrono::milliseconds tokenDelay{500};
    std::string socialAppId; // the social SDK initialises only with one

    // From the settings ("analytics.dependencyCheckDelayMs", "analytics.dependencyStatus",
    // "pushMessaging.tokenDelayMs", "social.appId"), events into StateDir()/events.jsonl.
    static LocalSdkConfig FromSettings();
};

class LocalWorker;

// The stand-ins of the analytics, push-messaging, social, usage-analytics, install-attribution and
// attribution SDKs, installed as the current ones while this object lives. Their notices come
// from a thread of their own, which the destructor stops and joins (a pending notice is then
// dropped), so it must go before whatever those notices post to. Given a `clock`, their delays
// are counted in that engine's real time and answered at the first frame past them (LocalWorker).
class LocalSdks {
public:
    explicit LocalSdks(LocalSdkConfig config, Engine* clock = nullptr);
    ~LocalSdks();
    LocalSdks(const LocalSdks&) = delete;
    LocalSdks& operator=(const LocalSdks&) = delete;

    const LocalSdkConfig& Config() const { return config_; }
    // Delivers a push message to the subscribers, from a worker thread, as one arriving would.
    void DeliverPushMessage(PushMessage message);
    // Waits at most `limit` for every notice due so far to be handed over; false when some are not.
    bool WaitForWorkers(std::chrono::milliseconds limit);
    // The token handed to subscribers; tests look for it where it must not be.
    std::string PushToken() const;

    AnalyticsSdk& Analytics();
    PushMessagingSdk& PushMessaging();
    SocialSdk& Social();
    UsageAnalyticsSdk& UsageAnalytics();
    InstallAttributionSdk& InstallAttribution();
    AttributionSdk& Attribution();

    struct Parts;

private:
    LocalSdkConfig config_;
    std::unique_ptr<LocalWorker> worker_;
    std::unique_ptr<EventsFile> events_;
    std::unique_ptr<Parts> parts_;
};

// The installed SDKs; null while none are.
AnalyticsSdk* Analytics();
PushMessagingSdk* PushMessaging();
SocialSdk* Social();
UsageAnalyticsSdk* UsageAnalytics();
InstallAttributionSdk* InstallAttribution();
AttributionSdk* Attribution();

} // namespace engine::sdk
