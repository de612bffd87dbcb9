#pragma once
#include "platform/sdk/AdsSdk.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::sdk {

// How the desktop stand-in of the ads SDK behaves.
struct LocalAdsConfig {
    bool enabled = true; // off: nothing ever loads, so nothing is offered or shown
    std::chrono::milliseconds loadDelay{1500};
    int fillPercent = 100; // share of loads that end with an ad, drawn from `fillSeed`
    uint64_t fillSeed = 1;
    double interstitialSeconds = 5.0;
    double rewardedSeconds = 15.0;

    // From the settings "ads.enabled", "ads.loadDelayMs", "ads.fillPercent", "ads.fillSeed",
    // "ads.interstitialSeconds" and "ads.rewardedSeconds"; a value out of range is logged and the
    // default kept.
    static LocalAdsConfig FromSettings();
};

// The ads SDK and the ad-monitoring SDK on the desktop, installed as the current ones while this
// object lives. A load completes on the stand-in's thread after `loadDelay`, filled or failed by a
// seeded draw made when the load is asked for, so a run with the same seed and the same requests
// fills the same loads. Given a `clock`, the delay is counted in that engine's real time and the
// load completes at the first frame past it, before the frame goes on, so a headless run on a
// fixed step gets its ads at the same frames every time; without one it is counted on the wall
// clock (LocalWorker). Showing a loaded ad pauses the engine that is current, puts an AdOverlay
// over the game and resumes the engine when it closes; the notices of a shown ad come from the
// main thread, each before the resume. The destructor joins the thread (pending loads are
// dropped), so this must go before whatever their notices post to.
class LocalAds {
public:
    explicit LocalAds(LocalAdsConfig config, Engine* clock = nullptr);
    ~LocalAds();
    LocalAds(const LocalAds&) = delete;
    LocalAds& operator=(const LocalAds&) = delete;

    const LocalAdsConfig& Config() const;
    AdsSdk& Ads();
    AdMonitoringSdk& AdMonitoring();
    // Waits at most `limit` for every load started so far to report; false when some still run.
    // Loads that wait for the clock's frames are not started yet and not waited for.
    bool WaitForLoads(std::chrono::milliseconds limit);
    // What the loads asked for, in order: the test devices of each request.
    std::vector<std::vector<std::string>> RequestedTestDevices() const;
    bool AdMonitoringStarted() const;

    struct Parts;
    struct Services;

private:
    std::unique_ptr<Parts> parts_;
    std::unique_ptr<Services> services_;
};

// The installed SDKs; null while none are.
AdsSdk* Ads();
AdMonitoringSdk* AdMonitoring();

} // namespace engine::sdk
