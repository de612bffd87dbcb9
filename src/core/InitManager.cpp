/*
 * Boots the services and the stored launch data, then checks each frame whether the main scene may
 * be loaded. Awake starts the SDKs, seeds the default ball, decides whether the game ran before,
 * raises the launch count, and then either restores a lost first-entry time or goes through the
 * first launch. Update waits for the splash's flag, then for Firebase to be ready, failed or
 * overdue, and LoadMainScene ends the component's work. Preferences carry the state from one
 * launch to the next, so the order of reads and writes in Awake matters.
 */
#include "core/InitManager.h"

#include "core/DateTimeCode.h"
#include "core/GameValues.h"
#include "services/FacebookManager.h"
#include "services/FirebaseManager.h"
#include "services/GooglePlayGamesManager.h"
#include "shop/BallName.h"
#include "shop/BallOwnership.h"
#include "ui/AndroidToast.h"

#include "platform/device/DeviceId.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/LocalSdks.h"
#include "platform/sdk/NotificationsSdk.h"
#include "platform/settings/Settings.h"

#include <chrono>
#include <exception>
#include <stdexcept>

namespace velkar {
namespace {

constexpr int MainSceneBuildIndex = 1;

struct Reminder {
    std::chrono::hours delay;
    std::string_view title;
    std::string_view message;
    std::string_view callback;
};

void Schedule(engine::sdk::NotificationsSdk& plugin, const Reminder& reminder) {
    engine::sdk::Notification n;
    n.id = plugin.GenerateNotificationId();
    n.smallIcon = engine::sdk::DiamondIcon;
    n.largeIcon = "app_icon";
    n.title = reminder.title;
    n.message = reminder.message;
    n.multiLine = true;
    // MainManager compares this text with the same GameValues constants when a notification is
    // opened, to choose the event and the reward.
    n.callbackData = reminder.callback;
    plugin.SendNotification(n, std::chrono::duration_cast<engine::Clock::Ticks>(reminder.delay));
}

} // namespace

std::string InitManager::APPS_FLYER_DEV_KEY() { return engine::Settings::GetString("attribution.devKey"); }

void InitManager::ResetClassState() { canLoadMainScene = false; }

void InitManager::Awake() {
    engine::Engine& e = engine::Engine::Current();
    startedAt_ = e.RealTime();
    e.DontDestroyOnLoad(&gameObject());
    e.SetTargetFrameRate(300);
    AndroidToast::Initialize();
    InitAppsFlyer();
    GooglePlayGamesManager::Initialize();
    FacebookManager::Initialize();
    const std::string defaultOwned = OwnedKey(BallName::Default);
    // Tied to the ownership entry and not to the first launch, so preferences lost later also get
    // a usable ball. The selection is reset only together with it.
    if (!engine::PlayerPrefs::HasKey(defaultOwned)) {
        engine::PlayerPrefs::SetInt(defaultOwned, 1);
        engine::PlayerPrefs::SetInt(GameValues::SelectedBallKey, static_cast<int>(BallName::Default));
    }
    // Must be asked before the count is written below: RanBefore takes the mere presence of that
    // key as proof of an earlier launch.
    const bool ranBefore = RanBefore();
    int sessions = engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey, 0);
    if (sessions < 0) {
        engine::Log::Error("The stored launch count " + std::to_string(sessions) + " is negative; counting on from 0");
        sessions = 0;
    }
    // A count the preferences lost still follows at least one earlier launch. A count at its top
    // stays there rather than wrapping.
    if (ranBefore && sessions == 0) sessions = 1;
    // A new installation stores 1 and a stored 4 becomes 5. A negative count is set to 0, raised
    // to 1 because its key exists, and stored as 2.
    engine::PlayerPrefs::SetInt(GameValues::SessionsCounterKey, sessions < INT32_MAX ? sessions + 1 : sessions);
    FirebaseManager::Initialize();
    if (ranBefore) {
        KeepFirstEntry();
        return;
    }
    FirstLaunch();
}

bool InitManager::RanBefore() {
    if (engine::PlayerPrefs::HasKey(GameValues::SessionsCounterKey)) return true;
    // Preferences that were lost or damaged beyond their copy do not make a new player: the damaged
    // file itself, or the reminders of the first launch, show that the game ran here before.
    const engine::sdk::NotificationsSdk* plugin = engine::sdk::Notifications();
    const bool ranBefore = engine::PlayerPrefs::FoundEarlierFile() || (plugin && plugin->ScheduledBefore());
    if (ranBefore) engine::Log::Warning("The launch count is lost, but the game ran here before; this is not a first launch");
    return ranBefore;
}

void InitManager::KeepFirstEntry() {
    if (engine::PlayerPrefs::HasKey(FirebaseManager::TimeOfFirstEntryKey)) return;
    const engine::sdk::NotificationsSdk* plugin = engine::sdk::Notifications();
    const std::optional<engine::Clock::Instant> first = plugin ? plugin->FirstScheduledAt() : std::nullopt;
    // With no recorded moment the key stays absent, so the next launch tries again.
    if (!first) return;
    engine::PlayerPrefs::SetString(FirebaseManager::TimeOfFirstEntryKey, DateTimeCode::ToText(*first));
    engine::Log::Info("The first entry is restored from the first reminder's scheduling: " + engine::Clock::FormatUtc(*first));
}

void InitManager::FirstLaunch() {
    try {
        // Stored before the plug-in is looked up, so the first entry is kept even when the missing
        // plug-in throws below.
        engine::PlayerPrefs::SetString(FirebaseManager::TimeOfFirstEntryKey, DateTimeCode::ToText(engine::Clock::Now()));
        engine::Log::Debug("SENDING NOTIFICATION");
        engine::sdk::NotificationsSdk* plugin = engine::sdk::Notifications();
        if (!plugin) throw std::runtime_error("no local-notification plug-in is installed");
        const Reminder reminders[] = {
            {std::chrono::hours(24), GameValues::LocalNotification24hTitle, GameValues::LocalNotification24hMessage,
             GameValues::LocalNotification24hCallback},
            {std::chrono::hours(72), GameValues::LocalNotification3DTitle, GameValues::LocalNotification3DMessage,
             GameValues::LocalNotification3DCallback},
            {std::chrono::hours(168), GameValues::LocalNotification7DTitle, GameValues::LocalNotification7DMessage,
             GameValues::LocalNotification7DCallback},
        };
        // An exception from one reminder leaves the later ones unscheduled; the catch logs it and
        // start-up goes on.
        for (const Reminder& r : reminders) Schedule(*plugin, r);
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("NOTIFICATION ERROR: ") + error.what());
    }
}

void InitManager::Update() {
    if (!canLoadMainScene) return;
    // The acquire load makes whatever was written before a release store of this flag visible here
    // once it reads true.
    if (FirebaseManager::FirebaseIsReady.load(std::memory_order_acquire)) {
        LoadMainScene();
        return;
    }
    // A check that failed is never made again, and one that never answers would hold the player
    // on the splash for good: past the wait, the game starts without analytics.
    if (FirebaseManager::DependencyCheckFailed()) {
        engine::Log::Warning("Analytics is unavailable; the game starts without it");
        LoadMainScene();
    } else if (engine::Engine::Current().RealTime() - startedAt_ >= AnalyticsWaitSeconds) {
        engine::Log::Warning("Analytics has not said it is ready after " +
                             std::to_string(static_cast<int>(AnalyticsWaitSeconds)) +
                             " s; the game starts without it");
        LoadMainScene();
    }
}

void InitManager::LoadMainScene() {
    engine::Engine& e = engine::Engine::Current();
    e.LoadScene(MainSceneBuildIndex);
    // Disabled first, so that no further Update can load the scene again should the destruction
    // take effect later.
    SetEnabled(false);
    e.Destroy(this);
}

void InitManager::InitAppsFlyer() {
    engine::sdk::AttributionSdk* sdk = engine::sdk::Attribution();
    if (!sdk) return;
    const std::string devKey = APPS_FLYER_DEV_KEY();
    // The player, key and application id are set before Init, so the service has them when it
    // starts.
    sdk->SetCustomerUserId(engine::DeviceId::UniqueIdentifier());
    sdk->SetDevKey(devKey);
    sdk->SetAppId(engine::Settings::GetString("store.packageId"));
    sdk->Init(devKey, "AppsFlyerTrackerCallbacks");
}

} // namespace velkar
