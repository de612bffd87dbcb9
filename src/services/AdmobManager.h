#pragma once
#include "platform/runtime/Component.h"
#include "platform/sdk/AdsSdk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velkar {

// The game's one way to the ads: keeps an interstitial and the rewarded video loading or loaded,
// paces interstitials, and turns an earned reward into one of MainManager's reward flags, which
// MainManager applies when the application resumes after the video. All state is class-wide and
// outlives the component, which only owns the SDK notice handlers and the retry tasks. Every
// notice is applied on the main thread, in arrival order, before the resume that follows it.
class AdmobManager final : public engine::Component {
public:
    enum class RewardAdType : int32_t { None = 0, ContinueGame = 1, Gems = 2, DoubleLevelGems = 3 };

    // True once a continue was granted in this run; no rewarded video is offered while it holds.
    static bool RewardedVideoShown;

    // The three test devices ("ads.testDevices") and the ad-monitoring key ("adMonitoring.appKey"),
    // from the settings.
    static std::string TestDeviceOne();
    static std::string TestDeviceTwo();
    static std::string TestDeviceThree();
    static std::string SOOMLA_APP_KEY();

    // Initialises the ads and starts loading both kinds; runs 1 s of game time after Awake.
    void Initialize();
    void InitializeInterstitial();
    void InitializeRewardedVideo();
    void InitializeNativeAd();
    static void ShowNativeAd();
    // Destroys the current interstitial, for good: nothing requests another (the game is quitting).
    static void UnloadAds();
    // A rewarded video is loaded and no continue was granted in this run.
    static bool CanShowRewardedVideo();
    // Remembers the reward and shows the loaded video; with none loaded only the log line is written.
    static void ShowRewardedVideo(RewardAdType adType);
    // More than 10 s of real time since the last interstitial closed (and since start-up).
    static bool CanShowInterstitial();
    // Interstitials at the placements "Default", "Tap_To_Play" and "Five_Deaths"; the placement is
    // taken even when pacing refuses the show.
    static void ShowIntertitial();
    static void ShowIntertitialTutorial();
    static void ShowIntertitialFiveDeaths();
    void RequestInterstitial();
    static engine::sdk::AdRequest GetAdRequest();
    void RequestRewardedVideo();
    void GiveRewardToPlayer();
    engine::Task WaitAndTryToLoadInterstital();
    engine::Task WaitAndTryToLoadRewardedAd();

    void HandleOnAdOpened(const void* sender);
    void HandleInterstitialClosed(const void* sender);
    void HandleInterstitialLeavingApplication(const void* sender);
    void HandleInterstitalFailedToLoad(const void* sender, const engine::sdk::AdFailedToLoadEventArgs& args);
    void HandleRewardedVideoOpened(const void* sender);
    void HandleRewardedVideoFinished(const void* sender, const engine::sdk::Reward& reward);
    void HandleRewardedLeavingApplication(const void* sender);
    void HandleRewardedVideoClosed(const void* sender);
    void HandleRewardedVideoFailedToLoad(const void* sender, const engine::sdk::AdFailedToLoadEventArgs& args);

    void Awake() override;

    // Read-only views of the class-wide state, for the screens that log it and for tests.
    static RewardAdType CurrentAdType() { return currentAdType; }
    static const std::string& Location() { return location; }
    static float TimeOfLastInterstitial() { return timeOfLastInterstitial; }
    // A fresh process's state (tests start the ads more than once).
    static void ResetClassState();

private:
    static std::shared_ptr<engine::sdk::InterstitialAd> interstitial;
    static engine::sdk::RewardBasedVideoAd* rewardedVideo;
    static bool nativeIsLoaded;
    static RewardAdType currentAdType;
    static bool interstitalAsRewardedAd;
    static float timeOfLastInterstitial;
    static std::string location;

    static void ShowInterstitialAt(std::string_view placement, bool logTutorialLine);
};

// The plain name of a reward type ("ContinueGame"), as event names and log lines spell it.
std::string_view ToString(AdmobManager::RewardAdType type);

} // namespace velkar
