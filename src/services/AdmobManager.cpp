/*
 * Keeps one interstitial and one rewarded video loaded, shows them on request and turns the SDK's
 * notices into analytics events, rewards and new load requests. Awake schedules Initialize, which
 * attaches the handlers and starts the first loads; after that, each close asks for the next ad
 * and each failed load is retried later. The ads, the kind of reward under way and the placement
 * are static, so the static show methods and the component's handlers share them. Notices pass
 * through the main-thread queue before any handler touches that state.
 */
#include "services/AdmobManager.h"

#include "core/GameValues.h"
#include "core/MainManager.h"
#include "services/FirebaseManager.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"

#include <functional>
#include <vector>

namespace velkar {

bool AdmobManager::RewardedVideoShown = false;
// Replaced by a new object on each request, while the rewarded video below is one object of the
// SDK that is borrowed and loaded again.
std::shared_ptr<engine::sdk::InterstitialAd> AdmobManager::interstitial;
engine::sdk::RewardBasedVideoAd* AdmobManager::rewardedVideo = nullptr;
bool AdmobManager::nativeIsLoaded = false;
// Set when a rewarded video is asked for, and read later by its handlers to name events and pick
// the reward.
AdmobManager::RewardAdType AdmobManager::currentAdType = AdmobManager::RewardAdType::None;
bool AdmobManager::interstitalAsRewardedAd = false;
// Real time of the last close in seconds. Starting from 0, it also holds back interstitials for
// the engine's first 10 seconds.
float AdmobManager::timeOfLastInterstitial = 0.0f;
std::string AdmobManager::location = "Default";

namespace {

// An index past the configured list gives an empty string, so the settings may name fewer than
// three devices.
std::string TestDevice(std::size_t index) {
    const std::vector<std::string> devices = engine::Settings::GetStringList("ads.testDevices");
    return index < devices.size() ? devices[index] : std::string{};
}

// The SDK may call from any thread: each notice becomes work for the main thread, run on the
// component if it still exists then. The notice's arguments are copied, as the SDK's may not last.
template <class... Args>
std::function<void(const void*, const Args&...)> OnMainThread(AdmobManager* manager,
                                                              void (AdmobManager::*handler)(const void*, const Args&...)) {
    // The queue is fetched here, while the component is known to exist; the returned function may
    // run on another thread and does nothing there but post. Whether the component still exists is
    // asked inside the posted work. The sender is passed on as a bare pointer, not copied, so
    // handlers must not read through it; those here leave it unnamed.
    engine::MainThreadQueue* queue = &manager->gameObject().engine().MainThread();
    const engine::Ref<AdmobManager> self = manager;
    return [queue, self, handler](const void* sender, const Args&... args) {
        queue->Post([self, handler, sender, args...] {
            if (AdmobManager* m = self.get()) (m->*handler)(sender, args...);
        });
    };
}

std::string Name(AdmobManager::RewardAdType type) { return std::string(ToString(type)); }

} // namespace

// These words become part of event names, as in RewardedGems_ShowAd or rw_Gems_done, so changing
// one changes what analytics receives.
std::string_view ToString(AdmobManager::RewardAdType type) {
    switch (type) {
    case AdmobManager::RewardAdType::None: return "None";
    case AdmobManager::RewardAdType::ContinueGame: return "ContinueGame";
    case AdmobManager::RewardAdType::Gems: return "Gems";
    case AdmobManager::RewardAdType::DoubleLevelGems: return "DoubleLevelGems";
    }
    return "None";
}

std::string AdmobManager::TestDeviceOne() { return TestDevice(0); }
std::string AdmobManager::TestDeviceTwo() { return TestDevice(1); }
std::string AdmobManager::TestDeviceThree() { return TestDevice(2); }
std::string AdmobManager::SOOMLA_APP_KEY() { return engine::Settings::GetString("adMonitoring.appKey"); }

// Monitoring is started at once and the ads SDK a second later, so monitoring is in place before
// the first ad request.
void AdmobManager::Awake() {
    if (engine::sdk::AdMonitoringSdk* monitoring = engine::sdk::AdMonitoring()) monitoring->Initialize(SOOMLA_APP_KEY());
    Invoke(&AdmobManager::Initialize, "Initialize", 1.0f);
}

void AdmobManager::Initialize() {
    engine::sdk::AdsSdk* sdk = engine::sdk::Ads();
    // Without an SDK both ad pointers stay null, and the show methods then do nothing.
    if (!sdk) {
        engine::Log::Error("No ads SDK installed: no ad will load");
        return;
    }
    sdk->Initialize(GameValues::AdmobId());
    RewardedVideoShown = false;
    RequestInterstitial();
    InitializeRewardedVideo();
}

void AdmobManager::InitializeInterstitial() { RequestInterstitial(); }

void AdmobManager::InitializeRewardedVideo() {
    engine::sdk::AdsSdk* sdk = engine::sdk::Ads();
    if (!sdk) return;
    rewardedVideo = &sdk->RewardBasedVideo();
    // All handlers are attached before the first load, so that an early failure still starts the
    // retry. The video object is reused, so later requests need not attach them again.
    rewardedVideo->OnAdRewarded(OnMainThread(this, &AdmobManager::HandleRewardedVideoFinished));
    rewardedVideo->OnAdClosed(OnMainThread(this, &AdmobManager::HandleRewardedVideoClosed));
    rewardedVideo->OnAdFailedToLoad(OnMainThread(this, &AdmobManager::HandleRewardedVideoFailedToLoad));
    rewardedVideo->OnAdLeavingApplication(OnMainThread(this, &AdmobManager::HandleRewardedLeavingApplication));
    rewardedVideo->OnAdOpening(OnMainThread(this, &AdmobManager::HandleRewardedVideoOpened));
    RequestRewardedVideo();
}

void AdmobManager::InitializeNativeAd() {}

void AdmobManager::ShowNativeAd() {}

// Only the interstitial is dropped; the rewarded video stays. Showing an interstitial does nothing
// from here until the next RequestInterstitial.
void AdmobManager::UnloadAds() {
    if (interstitial) interstitial->Destroy();
    interstitial.reset();
}

bool AdmobManager::CanShowRewardedVideo() { return rewardedVideo && rewardedVideo->IsLoaded() && !RewardedVideoShown; }

void AdmobManager::ShowRewardedVideo(RewardAdType adType) {
    // Must be set before Show, since the opened and rewarded handlers read it. A video closed
    // without a reward leaves it set until the next call replaces it.
    currentAdType = adType;
    engine::Log::Debug("ShowRewardedVideo: " + Name(adType));
    if (!rewardedVideo || !rewardedVideo->IsLoaded()) return;
    FirebaseManager::CustomEvent("Rewarded" + Name(adType) + "_ShowAd");
    rewardedVideo->Show();
}

bool AdmobManager::CanShowInterstitial() {
    const engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine) return false;
    // In 32-bit floats, as the pacing has always been reckoned: 10.0 s after a close is not enough.
    return static_cast<float>(engine->RealTime()) - timeOfLastInterstitial > 10.0f;
}

void AdmobManager::ShowInterstitialAt(std::string_view placement, bool logTutorialLine) {
    // Stored even when no ad is shown. The opened and leaving handlers join it to their event
    // names without a separator, so Default gives Int_Defaultimp.
    location = placement;
    if (logTutorialLine) engine::Log::Debug("zove reklame kraj tutorijala");
    if (CanShowInterstitial() && interstitial) interstitial->Show();
}

void AdmobManager::ShowIntertitial() { ShowInterstitialAt("Default", false); }
void AdmobManager::ShowIntertitialTutorial() { ShowInterstitialAt("Tap_To_Play", true); }
void AdmobManager::ShowIntertitialFiveDeaths() { ShowInterstitialAt("Five_Deaths", true); }

void AdmobManager::RequestInterstitial() {
    engine::sdk::AdsSdk* sdk = engine::sdk::Ads();
    if (!sdk) return;
    // Each load gets a new ad object, so the four handlers have to be attached every time, and
    // before LoadAd so that no notice is missed.
    interstitial = sdk->CreateInterstitial(GameValues::AdmobInterstitial());
    interstitial->OnAdClosed(OnMainThread(this, &AdmobManager::HandleInterstitialClosed));
    interstitial->OnAdFailedToLoad(OnMainThread(this, &AdmobManager::HandleInterstitalFailedToLoad));
    interstitial->OnAdLeavingApplication(OnMainThread(this, &AdmobManager::HandleInterstitialLeavingApplication));
    interstitial->OnAdOpening(OnMainThread(this, &AdmobManager::HandleOnAdOpened));
    interstitial->LoadAd(GetAdRequest());
}

engine::sdk::AdRequest AdmobManager::GetAdRequest() {
    return engine::sdk::AdRequest::Builder()
        .AddTestDevice(TestDeviceOne())
        .AddTestDevice(TestDeviceTwo())
        .AddTestDevice(TestDeviceThree())
        .Build();
}

// Does nothing until InitializeRewardedVideo has fetched the video object.
void AdmobManager::RequestRewardedVideo() {
    if (rewardedVideo) rewardedVideo->LoadAd(GetAdRequest(), GameValues::AdmobRewardedVideo());
}

// Only raises a flag on MainManager, and grants nothing itself. Clearing the type afterwards keeps
// a second reward notice for the same video from raising the flag again.
void AdmobManager::GiveRewardToPlayer() {
    engine::Log::Debug("GiveRewardToPlayer: " + Name(currentAdType));
    switch (currentAdType) {
    case RewardAdType::ContinueGame: MainManager::RewardPlayer = true; break;
    case RewardAdType::Gems: MainManager::GiveGems = true; break;
    case RewardAdType::DoubleLevelGems: MainManager::DoubleLevelGems = true; break;
    case RewardAdType::None: break;
    }
    currentAdType = RewardAdType::None;
}

engine::Task AdmobManager::WaitAndTryToLoadInterstital() {
    // Real time, because the time scale may be 0 while the player is away from an ad. A failed
    // load leads back here, so retries go on about every 15 seconds until one succeeds.
    co_await engine::WaitForSecondsRealtime{15.0f};
    RequestInterstitial();
}

engine::Task AdmobManager::WaitAndTryToLoadRewardedAd() {
    co_await engine::WaitForSecondsRealtime{15.0f};
    RequestRewardedVideo();
}

void AdmobManager::HandleOnAdOpened(const void*) {
    FirebaseManager::CustomEvent("Int_" + location + "imp");
    FirebaseManager::CustomEvent("Int_all_imp");
}

void AdmobManager::HandleInterstitialClosed(const void*) {
    // The gap is counted from the close, not the opening, so time spent watching an ad doesn't use
    // it up.
    timeOfLastInterstitial = static_cast<float>(gameObject().engine().RealTime());
    // Replaces the ad that has just closed. As the notice came through the queue, that ad is not
    // released from inside its own callback.
    RequestInterstitial();
}

void AdmobManager::HandleInterstitialLeavingApplication(const void*) {
    FirebaseManager::CustomEvent("Int_" + location + "cl");
    FirebaseManager::CustomEvent("Int_all_cl");
}

void AdmobManager::HandleInterstitalFailedToLoad(const void*, const engine::sdk::AdFailedToLoadEventArgs&) {
    StartTask(&AdmobManager::WaitAndTryToLoadInterstital, "WaitAndTryToLoadInterstital");
}

void AdmobManager::HandleRewardedVideoOpened(const void*) {
    FirebaseManager::CustomEvent("rw_" + Name(currentAdType) + "_start");
    FirebaseManager::CustomEvent("rewarded_all_start");
}

void AdmobManager::HandleRewardedVideoFinished(const void*, const engine::sdk::Reward&) {
    // Events go first: GiveRewardToPlayer resets the type, and the name would then read
    // rw_None_done.
    FirebaseManager::CustomEvent("rw_" + Name(currentAdType) + "_done");
    FirebaseManager::CustomEvent("rewarded_all_done");
    GiveRewardToPlayer();
}

void AdmobManager::HandleRewardedLeavingApplication(const void*) {
    FirebaseManager::CustomEvent("rw_" + Name(currentAdType) + "_cl");
    FirebaseManager::CustomEvent("rewarded_all_cl");
    // Game time stands still while the player is away from a continue, so the run waits for them.
    if (currentAdType == RewardAdType::ContinueGame) gameObject().engine().SetTimeScale(0.0f);
}

void AdmobManager::HandleRewardedVideoClosed(const void*) {
    RequestRewardedVideo();
    // Undoes the stop made on leaving. It runs for every kind of reward and sets the scale to 1
    // whatever it was before.
    gameObject().engine().SetTimeScale(1.0f);
}

void AdmobManager::HandleRewardedVideoFailedToLoad(const void*, const engine::sdk::AdFailedToLoadEventArgs&) {
    StartTask(&AdmobManager::WaitAndTryToLoadRewardedAd, "WaitAndTryToLoadRewardedAd");
}

// Static members outlive the component, so they are put back by hand. Otherwise a new engine would
// start with a pointer to the earlier SDK's video and a last close measured on another clock.
void AdmobManager::ResetClassState() {
    RewardedVideoShown = false;
    interstitial.reset();
    rewardedVideo = nullptr;
    nativeIsLoaded = false;
    currentAdType = RewardAdType::None;
    interstitalAsRewardedAd = false;
    timeOfLastInterstitial = 0.0f;
    location = "Default";
}

} // namespace velkar
