/*
 * Plays the part of an ads SDK locally: a load is answered after a delay, filled or not by a
 * seeded random draw, and a show puts an AdOverlay over the paused application. LoadAd decides the
 * outcome on the caller's thread and queues its delivery on the worker; the loaded_ flag then
 * carries a success to Show, which uses it up. The ad objects and the two SDK objects hold plain
 * references to Parts, so LocalAds must outlive their use. Handlers are copied under a mutex and
 * called outside it.
 */
#include "platform/sdk/LocalAds.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LocalWorker.h"
#include "platform/settings/Settings.h"

#include <atomic>
#include <mutex>
#include <random>

namespace engine::sdk {
namespace {

// Not owned. Points to the LocalAds constructed last and is what the free functions at the end
// hand out.
LocalAds* installed = nullptr;

// Both limits are inclusive. A value outside them is replaced by the fallback, not clamped: a fill
// percentage of 150 gives the default and not 100. A missing key gives the fallback without a
// warning.
int IntSetting(std::string_view key, int low, int high, int fallback, std::string_view unit) {
    if (!Settings::Has(key)) return fallback;
    const int value = Settings::GetInt(key);
    if (value < low || value > high) {
        Log::Warning(std::string(key) + " must be " + std::to_string(low) + " to " + std::to_string(high) + " " +
                     std::string(unit) + "; using " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

template <class Handler, class... Args>
void Call(std::mutex& mutex, const Handler& handler, Args&&... args) {
    // The handler runs from a copy after the lock is released, so it may set handlers or destroy
    // the ad itself; both take the same non-recursive mutex and would otherwise deadlock.
    Handler copy;
    {
        std::lock_guard lock(mutex);
        copy = handler;
    }
    if (copy) copy(std::forward<Args>(args)...);
}

} // namespace

// Starts from the defaults of LocalAdsConfig and passes each one on as the fallback, so a missing
// or rejected setting leaves its default in place.
LocalAdsConfig LocalAdsConfig::FromSettings() {
    LocalAdsConfig config;
    if (Settings::Has("ads.enabled")) config.enabled = Settings::GetBool("ads.enabled");
    config.loadDelay = DelaySetting("ads.loadDelayMs", config.loadDelay);
    config.fillPercent = IntSetting("ads.fillPercent", 0, 100, config.fillPercent, "percent");
    // The seed passes through IntSetting as an int, which is why its upper limit is the largest
    // 32-bit signed value.
    config.fillSeed = static_cast<uint64_t>(
        IntSetting("ads.fillSeed", 0, 2'147'483'647, static_cast<int>(config.fillSeed), "(a seed)"));
    config.interstitialSeconds =
        IntSetting("ads.interstitialSeconds", 0, 120, static_cast<int>(config.interstitialSeconds), "seconds");
    config.rewardedSeconds = IntSetting("ads.rewardedSeconds", 0, 120, static_cast<int>(config.rewardedSeconds), "seconds");
    return config;
}

// The state shared by all the ad objects. The mutex guards the random generator, the request
// record and the list of shown overlays; the two flags are atomic and are read without it.
struct LocalAds::Parts {
    Parts(LocalAdsConfig c, Engine* engine) : config(std::move(c)), workers("Local ads", engine), fill(config.fillSeed) {}

    // Runs `work` on the worker once the load delay has passed.
    void Later(std::function<void()> work) { workers.After(config.loadDelay, std::move(work)); }

    // Called with every load asked for; true when this one is to be filled.
    bool TakeRequest(const AdRequest& request) {
        std::lock_guard lock(mutex);
        // Recorded before the outcome is known, so requests made while ads are disabled or the SDK
        // is not initialised are listed too.
        requests.push_back(request.TestDevices());
        // The draw is 0 to 99, so 0 percent never fills, 100 always does, and 30 fills on 0 to 29.
        // Each request uses up one draw even if it fails for another reason, which keeps the
        // sequence for a seed dependent only on the number of requests.
        return std::uniform_int_distribution<int>(0, 99)(fill) < config.fillPercent;
    }

    // Pauses the application under a new overlay of that kind; `opening` is told once it is up.
    void ShowOverlay(AdOverlay::Kind kind, const std::function<void()>& opening, AdOverlay::Notices notices) {
        // May be null; the overlay is then shown without pausing or resuming anything.
        Engine* engine = Engine::CurrentOrNull();
        auto closed = std::move(notices.closed);
        // The closed notice is handed over before the resume, so that its effects (and a reward
        // earned just before) are applied by the time the game sees the resume.
        notices.closed = [engine, closed = std::move(closed)] {
            if (closed) closed();
            if (engine) engine->NotifyPause(false, Engine::PauseSource::Overlay);
        };
        const double seconds = kind == AdOverlay::Kind::RewardedVideo ? config.rewardedSeconds : config.interstitialSeconds;
        auto overlay = std::make_shared<AdOverlay>(kind, seconds, std::move(notices));
        {
            std::lock_guard lock(mutex);
            // Drops the overlays that no longer exist, so the list does not grow with every ad
            // shown.
            std::erase_if(shown, [](const std::weak_ptr<AdOverlay>& o) { return o.expired(); });
            shown.push_back(overlay);
        }
        // The pause comes before the overlay and the opening notice, so a handler of that notice
        // finds the application already told to pause.
        if (engine) engine->NotifyPause(true, Engine::PauseSource::Overlay);
        Overlays::Show(overlay);
        if (opening) opening();
    }

    std::vector<std::weak_ptr<AdOverlay>> TakeShown() {
        std::lock_guard lock(mutex);
        // Empties the list while handing it over, so the caller can close the overlays without
        // holding the mutex.
        return std::exchange(shown, {});
    }

    // Must stay declared before fill: members are initialised in declaration order, and fill takes
    // its seed from here.
    LocalAdsConfig config;
    LocalWorker workers;
    mutable std::mutex mutex;
    std::mt19937_64 fill;
    std::vector<std::vector<std::string>> requests;
    // Weak, so that this list does not keep a closed ad alive.
    std::vector<std::weak_ptr<AdOverlay>> shown;
    std::atomic<bool> initialised{false};
    std::atomic<bool> monitoring{false};
};

namespace {

// Must be owned by a shared_ptr, as CreateInterstitial arranges, because LoadAd calls
// shared_from_this. The flags take it from loading_ to loaded_, and Show clears the latter;
// destroyed_ is final.
class LocalInterstitial final : public InterstitialAd, public std::enable_shared_from_this<LocalInterstitial> {
public:
    LocalInterstitial(LocalAds::Parts& parts, bool hasUnit) : parts_(parts), hasUnit_(hasUnit) {}

    void OnAdLoaded(AdHandler handler) override { Set(loaded_h_, std::move(handler)); }
    void OnAdFailedToLoad(AdFailedHandler handler) override { Set(failed_h_, std::move(handler)); }
    void OnAdOpening(AdHandler handler) override { Set(opening_h_, std::move(handler)); }
    void OnAdClosed(AdHandler handler) override { Set(closed_h_, std::move(handler)); }
    void OnAdLeavingApplication(AdHandler handler) override { Set(leaving_h_, std::move(handler)); }

    void LoadAd(const AdRequest& request) override {
        if (destroyed_.load() || loading_.load() || loaded_.load()) return;
        const bool filled = parts_.TakeRequest(request);
        // With ads disabled the request is counted but gets no notice at all, neither loaded nor
        // failed.
        if (!parts_.config.enabled) return;
        loading_.store(true);
        // The reason is fixed now and not when the delay ends: initialising the SDK during the
        // wait does not rescue this load. The first reason that applies wins, and an empty text
        // means success.
        const std::string failure = !parts_.initialised.load() ? "the ads SDK is not initialised"
                                    : !hasUnit_                ? "no ad unit"
                                    : filled                   ? ""
                                                               : "no fill";
        // The captured shared pointer keeps the ad alive until the worker has dealt with the load,
        // even if its owner lets go of it meanwhile.
        parts_.Later([self = shared_from_this(), failure] {
            // Cleared before any handler runs, so that a failure handler can call LoadAd again at
            // once and is not turned away.
            self->loading_.store(false);
            if (self->destroyed_.load()) return;
            if (failure.empty()) {
                // Set before the notice, so that IsLoaded is already true inside the handler and
                // it can ask for the ad to be shown.
                self->loaded_.store(true);
                Call(self->mutex_, self->loaded_h_, self.get());
            } else {
                Call(self->mutex_, self->failed_h_, self.get(), AdFailedToLoadEventArgs{failure});
            }
        });
    }
    bool IsLoaded() const override { return loaded_.load(); }

    void Show() override {
        // The exchange tests and clears the flag in one step, so of two Show calls after one load
        // only the first gets an overlay.
        if (destroyed_.load() || !loaded_.exchange(false)) return;
        // The overlay's notices hold the ad weakly: if it is gone or destroyed they do nothing,
        // while the resume that ShowOverlay adds still happens.
        std::weak_ptr<LocalInterstitial> weak = weak_from_this();
        // Takes a pointer to the handler member and reads it when the notice fires, so a handler
        // set after Show is still the one called.
        auto notify = [weak](AdHandler LocalInterstitial::*which) {
            return [weak, which] {
                if (auto self = weak.lock(); self && !self->destroyed_.load()) Call(self->mutex_, self.get()->*which, self.get());
            };
        };
        AdOverlay::Notices notices;
        notices.leaving = notify(&LocalInterstitial::leaving_h_);
        notices.closed = notify(&LocalInterstitial::closed_h_);
        parts_.ShowOverlay(AdOverlay::Kind::Interstitial, notify(&LocalInterstitial::opening_h_), std::move(notices));
    }

    void Destroy() override {
        // Raised first, so that a load still waiting on the worker ends without a notice. Clearing
        // the handlers also releases whatever they captured.
        destroyed_.store(true);
        loaded_.store(false);
        std::lock_guard lock(mutex_);
        loaded_h_ = opening_h_ = closed_h_ = leaving_h_ = nullptr;
        failed_h_ = nullptr;
    }

private:
    template <class H>
    void Set(H& slot, H handler) {
        std::lock_guard lock(mutex_);
        // One handler per notice: a new one replaces the old, unlike the lists of the rewarded
        // video.
        slot = std::move(handler);
    }

    LocalAds::Parts& parts_;
    const bool hasUnit_;
    std::mutex mutex_;
    AdHandler loaded_h_, opening_h_, closed_h_, leaving_h_;
    AdFailedHandler failed_h_;
    std::atomic<bool> loading_{false};
    std::atomic<bool> loaded_{false};
    std::atomic<bool> destroyed_{false};
};

// The single video object, a member of LocalAdsSdk. Its callbacks capture a plain this, which
// relies on the LocalAds destructor stopping the worker and closing open overlays before this
// object goes.
class LocalRewardedVideo final : public RewardBasedVideoAd {
public:
    explicit LocalRewardedVideo(LocalAds::Parts& parts) : parts_(parts) {}

    // Each notice has its list, since a real SDK's object takes any number of subscribers.
    void OnAdLoaded(AdHandler handler) override { Add(loaded_h_, std::move(handler)); }
    void OnAdFailedToLoad(AdFailedHandler handler) override { Add(failed_h_, std::move(handler)); }
    void OnAdOpening(AdHandler handler) override { Add(opening_h_, std::move(handler)); }
    void OnAdRewarded(RewardHandler handler) override { Add(rewarded_h_, std::move(handler)); }
    void OnAdClosed(AdHandler handler) override { Add(closed_h_, std::move(handler)); }
    void OnAdLeavingApplication(AdHandler handler) override { Add(leaving_h_, std::move(handler)); }

    void LoadAd(const AdRequest& request, std::string_view adUnitId) override {
        // A call during a load, or with a video ready, is dropped before it is counted or uses up
        // a draw.
        if (loading_.load() || loaded_.load()) return;
        const bool filled = parts_.TakeRequest(request);
        if (!parts_.config.enabled) return;
        loading_.store(true);
        const std::string failure = !parts_.initialised.load() ? "the ads SDK is not initialised"
                                    : adUnitId.empty()         ? "no ad unit"
                                    : filled                   ? ""
                                                               : "no fill";
        parts_.Later([this, failure] {
            // Lifted before the notices, so that a handler can start the next load from inside a
            // failure.
            loading_.store(false);
            if (failure.empty()) {
                loaded_.store(true);
                Each(loaded_h_, this);
            } else {
                Each(failed_h_, this, AdFailedToLoadEventArgs{failure});
            }
        });
    }
    bool IsLoaded() const override { return loaded_.load(); }

    void Show() override {
        if (!loaded_.exchange(false)) return;
        AdOverlay::Notices notices;
        // The reward is the same for every unit: an amount of 1 of the type "Reward".
        notices.rewarded = [this] { Each(rewarded_h_, this, Reward{"Reward", 1.0}); };
        notices.leaving = [this] { Each(leaving_h_, this); };
        notices.closed = [this] { Each(closed_h_, this); };
        parts_.ShowOverlay(AdOverlay::Kind::RewardedVideo, [this] { Each(opening_h_, this); }, std::move(notices));
    }

private:
    template <class H>
    void Add(std::vector<H>& list, H handler) {
        // Empty handlers are kept out because Each calls its handlers without testing them, and
        // calling an empty std::function throws.
        if (!handler) return;
        std::lock_guard lock(mutex_);
        list.push_back(std::move(handler));
    }
    template <class H, class... Args>
    void Each(const std::vector<H>& list, Args&&... args) {
        // Works on a copy for the same reason as Call; a handler added during a notice is first
        // called at the next one.
        std::vector<H> copy;
        {
            std::lock_guard lock(mutex_);
            copy = list;
        }
        // The arguments are not forwarded: with several handlers, the first could move from them
        // and leave the rest with emptied values.
        for (const H& handler : copy) handler(args...);
    }

    LocalAds::Parts& parts_;
    std::mutex mutex_;
    std::vector<AdHandler> loaded_h_, opening_h_, closed_h_, leaving_h_;
    std::vector<AdFailedHandler> failed_h_;
    std::vector<RewardHandler> rewarded_h_;
    std::atomic<bool> loading_{false};
    std::atomic<bool> loaded_{false};
};

class LocalAdsSdk final : public AdsSdk {
public:
    explicit LocalAdsSdk(LocalAds::Parts& parts) : parts_(parts), video_(parts) {}

    void Initialize(std::string_view appId) override {
        if (appId.empty()) {
            Log::Error("Ads SDK: no application id in the settings; every load will fail");
            // Leaves initialised false, so with ads enabled each load is answered by a failed
            // notice after the usual delay.
            return;
        }
        if (!parts_.config.enabled) Log::Info("Ads are switched off in the settings: no ad will load");
        parts_.initialised.store(true);
    }
    std::shared_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) override {
        // The ad keeps only whether a unit was named. Without one the object is still created, and
        // its loads fail.
        return std::make_shared<LocalInterstitial>(parts_, !adUnitId.empty());
    }
    RewardBasedVideoAd& RewardBasedVideo() override { return video_; }

private:
    LocalAds::Parts& parts_;
    LocalRewardedVideo video_;
};

class LocalAdMonitoring final : public AdMonitoringSdk {
public:
    explicit LocalAdMonitoring(LocalAds::Parts& parts) : parts_(parts) {}
    void Initialize(std::string_view appKey) override {
        if (appKey.empty()) {
            Log::Error("Ad monitoring SDK: no application key in the settings; not started");
            return;
        }
        // Nothing is monitored here; the flag is what AdMonitoringStarted reports.
        parts_.monitoring.store(true);
    }

private:
    LocalAds::Parts& parts_;
};

} // namespace

// Holds the SDK objects behind the public accessors. Both keep references into Parts, so Parts has
// to be created first and destroyed last.
struct LocalAds::Services {
    explicit Services(Parts& parts) : ads(parts), monitoring(parts) {}
    LocalAdsSdk ads;
    LocalAdMonitoring monitoring;
};

LocalAds::LocalAds(LocalAdsConfig config, Engine* clock)
    : parts_(std::make_unique<Parts>(std::move(config), clock)), services_(std::make_unique<Services>(*parts_)) {
    if (installed) Log::Warning("Local ads installed twice; the newer ones serve");
    installed = this;
}

LocalAds::~LocalAds() {
    // Stopped first, because queued loads use Parts and the rewarded video, which are about to be
    // destroyed.
    parts_->workers.Stop();
    // An ad still up would call into what goes now: it leaves the screen without a word.
    for (const std::weak_ptr<AdOverlay>& shown : parts_->TakeShown()) {
        if (auto overlay = shown.lock()) Overlays::Close(overlay.get());
    }
    // Only the instance in service clears the pointer: if A and then B are created, destroying A
    // leaves B serving, while destroying B leaves none, even if A still exists.
    if (installed == this) installed = nullptr;
}

const LocalAdsConfig& LocalAds::Config() const { return parts_->config; }
AdsSdk& LocalAds::Ads() { return services_->ads; }
AdMonitoringSdk& LocalAds::AdMonitoring() { return services_->monitoring; }
bool LocalAds::WaitForLoads(std::chrono::milliseconds limit) { return parts_->workers.WaitIdle(limit); }
bool LocalAds::AdMonitoringStarted() const { return parts_->monitoring.load(); }

std::vector<std::vector<std::string>> LocalAds::RequestedTestDevices() const {
    // Returns a copy taken under the lock, since loads may add to the record from other threads.
    std::lock_guard lock(parts_->mutex);
    return parts_->requests;
}

// Null while no LocalAds is installed, so callers have to check.
AdsSdk* Ads() { return installed ? &installed->Ads() : nullptr; }
AdMonitoringSdk* AdMonitoring() { return installed ? &installed->AdMonitoring() : nullptr; }

} // namespace engine::sdk
