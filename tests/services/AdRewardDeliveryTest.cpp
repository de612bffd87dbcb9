#include "services/AdmobManager.h"

#include "support/GameFixture.h"
#include "support/Screens.h"

#include "core/MainManager.h"
#include "track/Levels.h"
#include "track/Player.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>

using velkar::AdmobManager;
using velkar::MainManager;
using RewardAdType = velkar::AdmobManager::RewardAdType;
using engine::sdk::AdOverlay;

namespace {

// The main scene as it ships, without the director (the tests end runs themselves), with the ads
// stand-in answering at once: the scene's own AdmobManager loads the ads, and MainManager applies
// the rewards when the game resumes.
class AdRewardDeliveryTest : public ::testing::Test {
protected:
    AdRewardDeliveryTest() {
        engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
        engine::Overlays::Reset();
        engine::Overlays::AttachTo(scene.Engine());
        scene.Frames(90); // the manager initialises the ads a second after the scene starts
        Settle();
    }
    ~AdRewardDeliveryTest() override {
        AdmobManager::ResetClassState();
        engine::Overlays::Reset();
        MainManager::ResetClassState();
    }

    static engine::sdk::LocalAdsConfig Config() {
        engine::sdk::LocalAdsConfig config;
        config.loadDelay = std::chrono::milliseconds(0);
        config.rewardedSeconds = 1.0;
        return config;
    }
    // The loads asked for so far have reported, and a frame has applied their notices.
    void Settle() {
        EXPECT_TRUE(ads.WaitForLoads(std::chrono::seconds(2)));
        scene.Frames(1);
    }
    bool Answer(std::string_view answer) {
        engine::Overlay* top = engine::Overlays::Top();
        return top && top->Answer(answer);
    }
    AdOverlay* ShownAd() const { return dynamic_cast<AdOverlay*>(engine::Overlays::Top()); }

    velkar::testing::FreshInstall install;
    bool tutorialDone = (velkar::testing::TutorialDone(), true);
    velkar::testing::GameScene scene{velkar::MainSceneOptions{false, {}}};
    engine::sdk::LocalAds ads{Config()}; // after the scene, so its workers stop first
};

} // namespace

// The reward is earned and the video closed in one moment, the resume right behind them: the
// flag must be applied before MainManager sees the resume, in the very next frame.
TEST_F(AdRewardDeliveryTest, AnEarnedRewardReachesTheGameThroughTheResume) {
    const struct {
        RewardAdType type;
        int levelGems;
        int paid;
    } cases[] = {
        {RewardAdType::Gems, 0, 15},
        {RewardAdType::DoubleLevelGems, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(velkar::ToString(c.type)));
        scene.Manager().GemsInCurrentGame = c.levelGems;
        const int before = MainManager::GemsAmount();
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        AdmobManager::ShowRewardedVideo(c.type);
        scene.Frames(1);
        ASSERT_TRUE(scene.Engine().IsPaused());
        const int64_t frames = scene.Engine().FrameCount();
        ASSERT_TRUE(Answer("watch"));
        scene.Frames(1);
        EXPECT_FALSE(scene.Engine().IsPaused());
        EXPECT_EQ(scene.Engine().FrameCount(), frames + 1) << "the resume frame is the first game frame";
        EXPECT_EQ(MainManager::GemsAmount(), before + c.paid);
        EXPECT_FALSE(MainManager::GiveGems || MainManager::DoubleLevelGems) << "applied and cleared";
        Settle();
    }
}

TEST_F(AdRewardDeliveryTest, AVideoClosedBeforeItsEndPaysNothing) {
    const int before = MainManager::GemsAmount();
    AdmobManager::ShowRewardedVideo(RewardAdType::Gems);
    scene.Frames(30); // half of the video's second
    ASSERT_TRUE(Answer("close"));
    scene.Frames(120);
    EXPECT_FALSE(scene.Engine().IsPaused());
    EXPECT_EQ(MainManager::GemsAmount(), before);
    EXPECT_FALSE(MainManager::GiveGems);
}

// A lost run continued through the video resumes where it ended; from then until a run is
// prepared without continue, no video is offered anywhere.
TEST_F(AdRewardDeliveryTest, AContinueVideoResumesTheLostRunAndIsOfferedOncePerRun) {
    MainManager& m = scene.Manager();
    m.StartGame();
    scene.Frames(1);
    MainManager::player.get()->Speed(3.5f);
    m.EndGame(3.5f);
    scene.Frames(95);
    ASSERT_EQ(m.State(), MainManager::RunState::GameOver);
    ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());

    AdmobManager::ShowRewardedVideo(RewardAdType::ContinueGame);
    ASSERT_NE(ShownAd(), nullptr);
    scene.Frames(1);
    ASSERT_TRUE(Answer("watch"));
    scene.Frames(1);
    EXPECT_EQ(m.State(), MainManager::RunState::Ready);
    EXPECT_FALSE(MainManager::RewardPlayer);
    EXPECT_FLOAT_EQ(MainManager::player.get()->Speed(), 3.5f);
    EXPECT_EQ(m.Score(), 500) << "the score of the moment of death";
    Settle();
    EXPECT_TRUE(AdmobManager::RewardedVideoShown);
    EXPECT_FALSE(AdmobManager::CanShowRewardedVideo()) << "the next video is loaded but not offered";

    m.ResetGame(false, true, true);
    EXPECT_FALSE(AdmobManager::RewardedVideoShown);
    EXPECT_TRUE(AdmobManager::CanShowRewardedVideo());
}

// The restarts of the result screens ask for interstitials; the 10-second rule decides.
TEST_F(AdRewardDeliveryTest, RestartsFromTheResultScreensShowTheInterstitialsThePacingLets) {
    MainManager& m = scene.Manager();
    m.levels->CurrentLevel(3);
    m.ResetGame(false, true, true);
    EXPECT_EQ(ShownAd(), nullptr) << "within the first 10 s";
    EXPECT_EQ(AdmobManager::Location(), "Default");

    scene.Frames(10 * 60);
    m.ResetGame(false, true, true);
    ASSERT_NE(ShownAd(), nullptr);
    EXPECT_EQ(ShownAd()->AdKind(), AdOverlay::Kind::Interstitial);
    scene.Frames(1);
    EXPECT_TRUE(scene.Engine().IsPaused());
    ASSERT_TRUE(Answer("close"));
    scene.Frames(1);
    EXPECT_FALSE(scene.Engine().IsPaused());
    Settle();

    // Below level 3, only every fifth restart after a lost run asks, for "Five_Deaths".
    m.levels->CurrentLevel(1);
    scene.Frames(11 * 60);
    for (int restart = 1; restart <= 5; ++restart) {
        m.ResetGame(false, true, true);
        EXPECT_EQ(ShownAd() != nullptr, restart == 5) << "restart " << restart;
    }
    EXPECT_EQ(AdmobManager::Location(), "Five_Deaths");
    ASSERT_TRUE(Answer("close"));
    scene.Frames(1);
}
