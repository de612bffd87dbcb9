#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

// The targeting of one ad load: the devices that must be served test ads.
class AdRequest {
public:
    class Builder {
    public:
        Builder& AddTestDevice(std::string_view deviceId) {
            testDevices_.emplace_back(deviceId);
            return *this;
        }
        AdRequest Build() const { return AdRequest(testDevices_); }

    private:
        std::vector<std::string> testDevices_;
    };

    const std::vector<std::string>& TestDevices() const { return testDevices_; }

private:
    explicit AdRequest(std::vector<std::string> testDevices) : testDevices_(std::move(testDevices)) {}
    std::vector<std::string> testDevices_;
};

struct AdFailedToLoadEventArgs {
    std::string Message;
};

// What a rewarded video pays, as the ad network describes it.
struct Reward {
    std::string Type;
    double Amount = 0.0;
};

// Every notice carries its sender; none is delivered on a promised thread, so a handler that
// touches game state hands its work to the main thread.
using AdHandler = std::function<void(const void* sender)>;
using AdFailedHandler = std::function<void(const void* sender, const AdFailedToLoadEventArgs&)>;
using RewardHandler = std::function<void(const void* sender, const Reward&)>;

// One full-screen ad for one ad unit: loaded once, shown once, then spent.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void OnAdLoaded(AdHandler handler) = 0;
    virtual void OnAdFailedToLoad(AdFailedHandler handler) = 0;
    virtual void OnAdOpening(AdHandler handler) = 0;
    virtual void OnAdClosed(AdHandler handler) = 0;
    // The player followed the ad out of the application.
    virtual void OnAdLeavingApplication(AdHandler handler) = 0;
    // Starts a load; its outcome comes later as a loaded or failed notice.
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the ad when it is loaded; otherwise the request is ignored. Main thread.
    virtual void Show() = 0;
    // Ends the ad: no notice comes from it afterwards.
    virtual void Destroy() = 0;
};

// The SDK's single rewarded-video object: loaded for a unit, shown, loaded again.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void OnAdLoaded(AdHandler handler) = 0;
    virtual void OnAdFailedToLoad(AdFailedHandler handler) = 0;
    virtual void OnAdOpening(AdHandler handler) = 0;
    // The video ran to its end: the player earned the reward.
    virtual void OnAdRewarded(RewardHandler handler) = 0;
    virtual void OnAdClosed(AdHandler handler) = 0;
    virtual void OnAdLeavingApplication(AdHandler handler) = 0;
    virtual void LoadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video; ignored when none is loaded. Main thread.
    virtual void Show() = 0;
};

// The ads SDK. A shown ad covers the application and pauses it until the ad is closed.
class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void Initialize(std::string_view appId) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

// Watches the ads for quality; it only needs starting.
class AdMonitoringSdk {
public:
    virtual ~AdMonitoringSdk() = default;
    virtual void Initialize(std::string_view appKey) = 0;
};

} // namespace engine::sdk
