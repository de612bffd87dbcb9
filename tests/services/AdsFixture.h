#pragma once
#include "services/ServicesFixture.h"

#include "core/MainManager.h"
#include "services/AdmobManager.h"

#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

namespace velkar_test {

// The event services of ServicesTest, ready, plus the ads stand-in with instant loads and short
// countdowns, the overlays on this engine, and one AdmobManager on a "Services" object.
class AdsTest : public ServicesTest {
protected:
    AdsTest() {
        engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
        engine::Overlays::Reset();
        engine::Overlays::AttachTo(engine);
        velkar::AdmobManager::ResetClassState();
        velkar::MainManager::ResetClassState();
    }
    ~AdsTest() override {
        velkar::AdmobManager::ResetClassState();
        ads.reset();
        engine::Overlays::Reset();
        velkar::MainManager::ResetClassState();
    }

    static engine::sdk::LocalAdsConfig AdsConfig() {
        engine::sdk::LocalAdsConfig config;
        config.loadDelay = std::chrono::milliseconds(0);
        config.interstitialSeconds = 2.0;
        config.rewardedSeconds = 3.0;
        return config;
    }

    // Installs the stand-ins, brings analytics up and places the manager; its Initialize runs a
    // second of game time later, and with `settle` the first loads have reported by the return.
    void StartAds(const engine::sdk::LocalAdsConfig& config = AdsConfig(), bool settle = true) {
        Install();
        ads.reset();
        ads = std::make_unique<engine::sdk::LocalAds>(config);
        // Quarter-second frames from here on keep every real and game time exact in binary, so
        // the pacing's float arithmetic is tested at exactly the moments named.
        velkar::FirebaseManager::Initialize();
        for (int i = 0; i < 40 && !velkar::FirebaseManager::FirebaseIsReady.load(); ++i) {
            ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
            engine.Step(0.25f);
        }
        ASSERT_TRUE(velkar::FirebaseManager::FirebaseIsReady.load());
        manager = engine.CreateObject("Services")->AddComponent<velkar::AdmobManager>();
        if (settle) {
            Step(1.25);
            SettleLoads();
        }
    }

    // Frames of `step` real seconds for `seconds`.
    void Step(double seconds, float step = 0.25f) {
        for (double done = 0.0; done < seconds - 1e-9; done += step) engine.Step(step);
    }
    // One frame that applies every notice so far, and the loads it asks for have reported.
    void SettleLoads() {
        ASSERT_TRUE(ads->WaitForLoads(std::chrono::seconds(2)));
        engine.Step(0.25f);
        ASSERT_TRUE(ads->WaitForLoads(std::chrono::seconds(2)));
    }

    engine::sdk::AdOverlay* ShownAd() const { return dynamic_cast<engine::sdk::AdOverlay*>(engine::Overlays::Top()); }
    bool Answer(std::string_view answer) {
        engine::Overlay* top = engine::Overlays::Top();
        return top && top->Answer(answer);
    }
    std::size_t Loads() const { return ads->RequestedTestDevices().size(); }

    std::unique_ptr<engine::sdk::LocalAds> ads;
    velkar::AdmobManager* manager = nullptr;
};

} // namespace velkar_test
