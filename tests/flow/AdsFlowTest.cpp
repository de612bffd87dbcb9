/*
 * Plays the main scene on autopilot from level 1 to level 6 with a local ad provider, counting the
 * ads that come up and the frames spent paused.
 */
#include "support/GameFixture.h"

#include "services/AdmobManager.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

using namespace velkar;

// Autopilot play with the ads on: the interstitials that the level changes ask for come up over
// the game, pause it, are watched to their end and closed, and play goes on after each.
TEST(AdsFlow, AutopilotPlayGoesOnPastTheInterstitials) {
    engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
    velkar::testing::FreshInstall install;
    MainSceneOptions options;
    options.autopilot = true;
    velkar::testing::GameScene scene(options);
    engine::Overlays::Reset();
    engine::Overlays::AttachTo(scene.Engine());
    engine::sdk::LocalAdsConfig config;
    config.loadDelay = std::chrono::milliseconds(0);
    config.interstitialSeconds = 2.0;
    engine::sdk::LocalAds ads(config);
    // A fixed seed keeps the engine's random choices the same from run to run.
    engine::Random::InitState(2024);

    int shown = 0;
    int pausedFrames = 0;
    bool wasUp = false;
    // The cap of 28800 frames, eight minutes at 60 frames per second, ends the loop if play gets
    // stuck; the level check below then fails.
    for (int frame = 0; engine::PlayerPrefs::GetInt("CurrentLevel", 1) < 6 && frame < 60 * 60 * 8; ++frame) {
        ASSERT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        scene.Frames(1);
        const engine::Overlay* top = engine::Overlays::Top();
        // Counts only the frame on which an overlay appears, so an ad that stays up for many
        // frames counts once.
        if (top && !wasUp) {
            ++shown;
            EXPECT_NE(dynamic_cast<const engine::sdk::AdOverlay*>(top), nullptr);
        }
        wasUp = top != nullptr;
        if (scene.Engine().IsPaused()) ++pausedFrames;
    }
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel", 1), 6);
    EXPECT_GE(shown, 2) << "level changes after the first 10 s ask for interstitials";
    EXPECT_GE(pausedFrames, shown) << "each paused the game beneath it";

    // This state is static and outlives the test, so it is cleared for whichever test runs next in
    // the process.
    AdmobManager::ResetClassState();
    engine::Overlays::Reset();
    MainManager::ResetClassState();
}
