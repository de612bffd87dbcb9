/*
 * Stands in for the analytics, push, social, usage and attribution SDKs on the desktop by writing
 * their events to one local file. LocalSdks owns the settings, a worker, the events file and the
 * parts, which hold references to the first three. Calls that answer later hand a task to the
 * worker, and the rest act at once. The free functions at the end reach whichever LocalSdks was
 * installed last, and its destructor stops the worker before the parts go.
 */
#include "platform/sdk/LocalSdks.h"

#include "platform/device/AppPaths.h"
#include "platform/log/Log.h"
#include "platform/sdk/LocalWorker.h"
#include "platform/settings/Settings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace engine::sdk {

namespace {

// A name's position is its status's value: StatusName indexes with it and StatusFromName casts it
// back, so the order must follow the DependencyStatus enumerators.
constexpr std::array<std::string_view, 8> StatusNames = {
    "Available",          "UnavailableDisabled",       "UnavailableInvalid",  "UnavailableMissing",
    "UnavailablePermission", "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther",
};

// The object behind the free functions at the end; a newer LocalSdks replaces it.
LocalSdks* installed = nullptr;

} // namespace

std::string_view StatusName(DependencyStatus status) {
    // A negative value becomes a huge index here, so the one comparison below catches both ends of
    // the range.
    const auto index = static_cast<std::size_t>(status);
    return index < StatusNames.size() ? StatusNames[index] : "UnavailableOther";
}

std::optional<DependencyStatus> StatusFromName(std::string_view name) {
    // The match is exact, letter case included: "Available" gives position 0, "available" gives
    // nothing.
    const auto found = std::find(StatusNames.begin(), StatusNames.end(), name);
    if (found == StatusNames.end()) return std::nullopt;
    return static_cast<DependencyStatus>(found - StatusNames.begin());
}

LocalSdkConfig LocalSdkConfig::FromSettings() {
    LocalSdkConfig config;
    config.eventsFile = AppPaths::StateDir() + "/events.jsonl";
    config.dependencyCheckDelay = DelaySetting("analytics.dependencyCheckDelayMs", config.dependencyCheckDelay);
    config.tokenDelay = DelaySetting("pushMessaging.tokenDelayMs", config.tokenDelay);
    // Without the setting the default status stays and nothing is logged; the warning is for a
    // name that is set but unknown.
    if (Settings::Has("analytics.dependencyStatus")) {
        const std::string name = Settings::GetString("analytics.dependencyStatus");
        if (const auto status = StatusFromName(name)) {
            config.dependencyStatus = *status;
        } else {
            Log::Warning("analytics.dependencyStatus is not a status name; the check reports Available");
        }
    }
    config.socialAppId = Settings::GetString("social.appId");
    return config;
}

namespace {

// Records event names while collection is on, and answers the dependency check with the configured
// status whatever the state of the machine.
class LocalAnalytics final : public AnalyticsSdk {
public:
    LocalAnalytics(const LocalSdkConfig& config, LocalWorker& worker, EventsFile& events)
        : config_(config), worker_(worker), events_(events) {}

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> notice) override {
        const DependencyStatus status = config_.dependencyStatus;
        // The status is copied into the task, so the task needs nothing from this object when it
        // runs. An empty notice is accepted and dropped.
        worker_.After(config_.dependencyCheckDelay, [notice = std::move(notice), status] {
            if (notice) notice(status);
        });
    }
    void SetAnalyticsCollectionEnabled(bool enabled) override {
        collecting_.store(enabled, std::memory_order_relaxed);
    }
    void LogEvent(std::string_view name) override {
        // Relaxed order is enough because the flag guards no other data; events logged while
        // collection is off are dropped, not held for later.
        if (collecting_.load(std::memory_order_relaxed)) events_.Append("analytics", name);
    }

private:
    const LocalSdkConfig& config_;
    LocalWorker& worker_;
    EventsFile& events_;
    std::atomic<bool> collecting_{true}; // the SDK collects until told otherwise
};

// Gives subscribers a made-up token and passes on the messages handed to Deliver. Its tasks
// capture `this`, so the worker must be stopped before this object is destroyed.
class LocalPushMessaging final : public PushMessagingSdk {
public:
    LocalPushMessaging(const LocalSdkConfig& config, LocalWorker& worker) : config_(config), worker_(worker) {
        std::random_device random;
        static constexpr char digits[] = "0123456789abcdef";
        // Draws 64 hexadecimal digits anew for each object; the token is not stored, so it differs
        // from one run to the next.
        for (int i = 0; i < 64; ++i) token_ += digits[random() % 16];
    }

    // The token is made locally, so there is no registration to hold back.
    void SetTokenRegistrationOnInitEnabled(bool) override {}
    // The token is this installation's already, so a new subscriber is told it soon after.
    void SubscribeTokenReceived(TokenHandler handler) override {
        if (!handler) return;
        // Each subscriber gets a task of its own, so one that subscribes late still receives the
        // token after the delay.
        worker_.After(config_.tokenDelay, [this, handler = std::move(handler)] {
            handler(this, TokenReceivedEventArgs{token_});
        });
    }
    void SubscribeMessageReceived(MessageHandler handler) override {
        if (!handler) return;
        std::lock_guard lock(mutex_);
        messageHandlers_.push_back(std::move(handler));
    }

    // Goes through the worker even with no delay, like the token notices. Handlers are looked up
    // when the task runs, so one subscribed in the meantime gets the message too.
    void Deliver(PushMessage message) {
        worker_.After(std::chrono::milliseconds(0), [this, message = std::move(message)] {
            std::vector<MessageHandler> handlers;
            {
                std::lock_guard lock(mutex_);
                // Copied so that the handlers run without the lock: one that subscribes another
                // handler would otherwise block on the mutex its own thread holds. The added
                // handler sees only later messages.
                handlers = messageHandlers_;
            }
            for (const MessageHandler& handler : handlers) handler(this, MessageReceivedEventArgs{message});
        });
    }
    const std::string& Token() const { return token_; }

private:
    const LocalSdkConfig& config_;
    LocalWorker& worker_;
    std::string token_;
    std::mutex mutex_;
    std::vector<MessageHandler> messageHandlers_;
};

// Needs an application id to initialise; until Init has succeeded, app events are dropped without
// a log line.
class LocalSocial final : public SocialSdk {
public:
    LocalSocial(const LocalSdkConfig& config, EventsFile& events) : config_(config), events_(events) {}
    void Init() override {
        if (config_.socialAppId.empty()) {
            Log::Error("Social SDK: no application id in the settings; it stays uninitialised");
            return;
        }
        // A repeated Init adds no second start record.
        if (initialised_) return;
        initialised_ = true;
        events_.Append("social", "sdk_initialised");
    }
    bool IsInitialized() const override { return initialised_; }
    void LogAppEvent(std::string_view name) override {
        if (initialised_) events_.Append("social", name);
    }

private:
    const LocalSdkConfig& config_;
    EventsFile& events_;
    bool initialised_ = false;
};

class LocalUsageAnalytics final : public UsageAnalyticsSdk {
public:
    explicit LocalUsageAnalytics(EventsFile& events) : events_(events) {}
    void Start(const UsageAnalyticsOptions& options, std::string_view apiKey) override {
        if (apiKey.empty()) {
            Log::Error("Usage analytics SDK: no API key; not started");
            return;
        }
        // The record holds the options but not the API key, and each successful Start adds one.
        events_.Append("usageAnalytics", "session_started",
                       {{"crashReporting", options.crashReporting},
                        {"logEnabled", options.logEnabled},
                        {"logLevel", static_cast<int>(options.logLevel)},
                        {"messaging", options.messaging}});
    }

private:
    EventsFile& events_;
};

// One key's connection. Events count only after Connect; earlier ones are dropped with a warning,
// not queued.
class LocalInstallAttributionInstance final : public InstallAttributionInstance {
public:
    explicit LocalInstallAttributionInstance(EventsFile& events) : events_(events) {}
    void Connect() override {
        connected_ = true;
        events_.Append("installAttribution", "sdk_connected");
    }
    void SendEvent(std::string_view name) override {
        if (!connected_) {
            Log::Warning("Install attribution SDK: an event before connecting is dropped");
            return;
        }
        events_.Append("installAttribution", name);
    }

private:
    EventsFile& events_;
    bool connected_ = false;
};

// Keeps one instance per API key, so asking again with the same key returns the same object with
// its connected state.
class LocalInstallAttribution final : public InstallAttributionSdk {
public:
    explicit LocalInstallAttribution(EventsFile& events) : events_(events) {}
    InstallAttributionInstance& GetInstance(std::string_view apiKey) override {
        if (apiKey.empty()) Log::Error("Install attribution SDK: no API key; its events go nowhere");
        // The map holds pointers, and instances are not removed, so a reference handed out stays
        // valid while this object lives.
        auto& instance = instances_[std::string(apiKey)];
        // Without a key the caller still gets a working instance, but one tied to nowhere_ in
        // place of the shared events file.
        if (!instance) instance = std::make_unique<LocalInstallAttributionInstance>(apiKey.empty() ? nowhere_ : events_);
        return *instance;
    }

private:
    EventsFile& events_;
    EventsFile nowhere_{""};
    std::map<std::string, std::unique_ptr<LocalInstallAttributionInstance>> instances_;
};

// Collects identifiers through its setters and writes a single kind of event, the start record.
class LocalAttribution final : public AttributionSdk {
public:
    explicit LocalAttribution(EventsFile& events) : events_(events) {}
    // The user id, the keys and the application's store identifier stay with the SDK: they are
    // identifiers, not event content; the start-up record only says whether they were given.
    void SetCustomerUserId(std::string_view id) override { customerUserId_ = id; }
    void SetDevKey(std::string_view key) override { devKey_ = key; }
    void SetAppId(std::string_view appId) override { appId_ = appId; }
    void Init(std::string_view devKey, std::string_view callbackObject) override {
        // SetDevKey must come before Init and with the same key: after setting "a", Init with "b"
        // is refused, as is Init with nothing set.
        if (devKey.empty() || devKey != devKey_) {
            Log::Error("Attribution SDK: no developer key, or not the one set; not initialised");
            return;
        }
        // The two flags show what was set by this moment; an id given after Init is not reflected
        // in the record.
        events_.Append("attribution", "sdk_initialised",
                       {{"callbackObject", callbackObject},
                        {"appIdSet", !appId_.empty()},
                        {"customerUserIdSet", !customerUserId_.empty()}});
    }

private:
    EventsFile& events_;
    std::string customerUserId_;
    std::string devKey_;
    std::string appId_;
};

} // namespace

// Holds the SDKs by value, so they are made and destroyed together. They refer to the config,
// worker and events file passed in, which must outlive them.
struct LocalSdks::Parts {
    Parts(const LocalSdkConfig& config, LocalWorker& worker, EventsFile& events)
        : analytics(config, worker, events), push(config, worker), social(config, events), usage(events),
          install(events), attribution(events) {}
    LocalAnalytics analytics;
    LocalPushMessaging push;
    LocalSocial social;
    LocalUsageAnalytics usage;
    LocalInstallAttribution install;
    LocalAttribution attribution;
};

// The parts keep references to config_, the worker and the events file, so those members must be
// declared, and thereby initialised, ahead of parts_.
LocalSdks::LocalSdks(LocalSdkConfig config, Engine* clock)
    : config_(std::move(config)), worker_(std::make_unique<LocalWorker>("Local event SDKs", clock)),
      events_(std::make_unique<EventsFile>(config_.eventsFile)),
      parts_(std::make_unique<Parts>(config_, *worker_, *events_)) {
    // Once the newer one is destroyed nothing is installed, even if the older one still lives.
    if (installed) Log::Warning("Local SDKs installed twice; the newer ones serve");
    installed = this;
}

LocalSdks::~LocalSdks() {
    // Stopped first, because waiting tasks point into the parts, which are destroyed after this
    // body.
    worker_->Stop();
    if (installed == this) installed = nullptr;
}

void LocalSdks::DeliverPushMessage(PushMessage message) { parts_->push.Deliver(std::move(message)); }
bool LocalSdks::WaitForWorkers(std::chrono::milliseconds limit) { return worker_->WaitIdle(limit); }
std::string LocalSdks::PushToken() const { return parts_->push.Token(); }

AnalyticsSdk& LocalSdks::Analytics() { return parts_->analytics; }
PushMessagingSdk& LocalSdks::PushMessaging() { return parts_->push; }
SocialSdk& LocalSdks::Social() { return parts_->social; }
UsageAnalyticsSdk& LocalSdks::UsageAnalytics() { return parts_->usage; }
InstallAttributionSdk& LocalSdks::InstallAttribution() { return parts_->install; }
AttributionSdk& LocalSdks::Attribution() { return parts_->attribution; }

// Null while no LocalSdks is installed, as with the five functions below, so callers must check
// before use.
AnalyticsSdk* Analytics() { return installed ? &installed->Analytics() : nullptr; }
PushMessagingSdk* PushMessaging() { return installed ? &installed->PushMessaging() : nullptr; }
SocialSdk* Social() { return installed ? &installed->Social() : nullptr; }
UsageAnalyticsSdk* UsageAnalytics() { return installed ? &installed->UsageAnalytics() : nullptr; }
InstallAttributionSdk* InstallAttribution() { return installed ? &installed->InstallAttribution() : nullptr; }
AttributionSdk* Attribution() { return installed ? &installed->Attribution() : nullptr; }

} // namespace engine::sdk
