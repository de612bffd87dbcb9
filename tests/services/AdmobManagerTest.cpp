#include "services/AdmobManager.h"

#include "services/AdsFixture.h"

#include "core/MainManager.h"
#include "platform/log/Log.h"

using velkar::AdmobManager;
using velkar::MainManager;
using RewardAdType = velkar::AdmobManager::RewardAdType;
using Strings = std::vector<std::string>;

namespace {

class AdmobManagerTest : public velkar_test::AdsTest {
protected:
    // Analytics names sent since the last call.
    Strings NewEvents() {
        const Strings all = Names("analytics");
        Strings fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return fresh;
    }
    std::size_t seen = 0;
};

} // namespace

// Pacing counts real time since start-up, in 32-bit floats, from the last close: strictly more
// than 10 s. Nothing can be shown in the first 10 s, whatever the placement.
TEST_F(AdmobManagerTest, AnInterstitialNeedsMoreThanTenSecondsSinceStartOrTheLastClose) {
    StartAds();
    ASSERT_TRUE(AdmobManager::CanShowRewardedVideo()) << "the loads did not complete";
    Step(9.75 - engine.RealTime());
    for (void (*show)() : {&AdmobManager::ShowIntertitial, &AdmobManager::ShowIntertitialTutorial,
                           &AdmobManager::ShowIntertitialFiveDeaths}) {
        show();
        EXPECT_FALSE(AdmobManager::CanShowInterstitial());
        EXPECT_EQ(ShownAd(), nullptr) << "shown at " << engine.RealTime() << " s";
    }
    Step(10.25 - engine.RealTime());
    AdmobManager::ShowIntertitial();
    ASSERT_NE(ShownAd(), nullptr);
    EXPECT_EQ(ShownAd()->AdKind(), engine::sdk::AdOverlay::Kind::Interstitial);

    Step(0.75);
    const double closedAt = engine.RealTime() + 0.25; // the frame after the answer applies the close
    ASSERT_TRUE(Answer("close"));
    SettleLoads(); // the close requests a fresh interstitial; it is loaded before the next show
    EXPECT_EQ(AdmobManager::TimeOfLastInterstitial(), static_cast<float>(closedAt));
    Step(closedAt + 10.0 - engine.RealTime());
    ASSERT_EQ(engine.RealTime(), closedAt + 10.0);
    AdmobManager::ShowIntertitial();
    EXPECT_EQ(ShownAd(), nullptr) << "10.0 s after the close is not enough";
    Step(0.5);
    AdmobManager::ShowIntertitial();
    EXPECT_NE(ShownAd(), nullptr) << "10.5 s after the close";
}

// The placement is taken at every request, shown or refused, so an opening that is applied after
// a later refused request carries that request's placement.
TEST_F(AdmobManagerTest, EveryRequestTakesItsPlacementAndTheEventsSpellItExactly) {
    StartAds();
    engine::Log::Capture log;
    AdmobManager::ShowIntertitialFiveDeaths();
    EXPECT_EQ(AdmobManager::Location(), "Five_Deaths");
    EXPECT_TRUE(log.Contains("zove reklame kraj tutorijala"));
    Step(11.0 - engine.RealTime());
    NewEvents();

    const struct {
        void (*show)();
        void (*laterRequest)(); // made before the opening notice is applied; null for none
        std::string placement;
    } cases[] = {
        {&AdmobManager::ShowIntertitial, nullptr, "Default"},
        {&AdmobManager::ShowIntertitialFiveDeaths, nullptr, "Five_Deaths"},
        {&AdmobManager::ShowIntertitial, &AdmobManager::ShowIntertitialTutorial, "Tap_To_Play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement);
        c.show();
        ASSERT_NE(ShownAd(), nullptr);
        if (c.laterRequest) c.laterRequest();
        engine.Step(0.25f);
        ASSERT_TRUE(Answer("leave"));
        engine.Step(0.25f);
        ASSERT_TRUE(Answer("close"));
        SettleLoads();
        EXPECT_EQ(NewEvents(), (Strings{"Int_" + c.placement + "imp", "Int_all_imp", "Int_" + c.placement + "cl",
                                        "Int_all_cl"}));
        Step(10.5);
    }

    // Each rewarded type: shown, opened, earned, left, in that order of events.
    for (const RewardAdType type : {RewardAdType::ContinueGame, RewardAdType::Gems, RewardAdType::DoubleLevelGems}) {
        const std::string name(velkar::ToString(type));
        SCOPED_TRACE(name);
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        AdmobManager::ShowRewardedVideo(type);
        engine.Step(0.25f);
        ASSERT_TRUE(Answer("leave"));
        engine.Step(0.25f);
        ASSERT_TRUE(Answer("watch"));
        SettleLoads();
        EXPECT_EQ(NewEvents(), (Strings{"Rewarded" + name + "_ShowAd", "rw_" + name + "_start", "rewarded_all_start",
                                        "rw_" + name + "_cl", "rewarded_all_cl", "rw_" + name + "_done",
                                        "rewarded_all_done"}));
    }
    EXPECT_EQ(AdmobManager::CurrentAdType(), RewardAdType::None);
}

TEST_F(AdmobManagerTest, ACompletedContinueVideoRaisesTheFlagAndHandsTheTypeBack) {
    StartAds();
    engine::Log::Capture log;
    AdmobManager::ShowRewardedVideo(RewardAdType::ContinueGame);
    EXPECT_TRUE(log.Contains("ShowRewardedVideo: ContinueGame"));
    EXPECT_EQ(AdmobManager::CurrentAdType(), RewardAdType::ContinueGame);
    engine.Step(0.25f);
    EXPECT_TRUE(engine.IsPaused()) << "the ad pauses the application";
    Step(2.5);
    EXPECT_FALSE(MainManager::RewardPlayer) << "the countdown has not run out";
    Step(0.75);
    EXPECT_TRUE(MainManager::RewardPlayer);
    EXPECT_FALSE(MainManager::GiveGems || MainManager::DoubleLevelGems);
    EXPECT_EQ(AdmobManager::CurrentAdType(), RewardAdType::None);
    EXPECT_TRUE(log.Contains("GiveRewardToPlayer: ContinueGame"));
    EXPECT_TRUE(engine.IsPaused()) << "the player still has to close the ad";

    ASSERT_TRUE(Answer("close"));
    SettleLoads();
    EXPECT_FALSE(engine.IsPaused());
    ASSERT_TRUE(AdmobManager::CanShowRewardedVideo()) << "the next video loads after the close";
    // The game marks the continue it applied; until a fresh run clears the mark nothing is offered.
    AdmobManager::RewardedVideoShown = true;
    EXPECT_FALSE(AdmobManager::CanShowRewardedVideo());
    AdmobManager::RewardedVideoShown = false;
    EXPECT_TRUE(AdmobManager::CanShowRewardedVideo());
}

// Following a continue video out of the game stops game time until the video closes; a gems
// video leaves it running.
TEST_F(AdmobManagerTest, LeavingThroughAContinueVideoStopsGameTimeUntilItCloses) {
    StartAds();
    for (const auto& [type, scaleWhileAway] : {std::pair{RewardAdType::ContinueGame, 0.0f}, std::pair{RewardAdType::Gems, 1.0f}}) {
        SCOPED_TRACE(std::string(velkar::ToString(type)));
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        AdmobManager::ShowRewardedVideo(type);
        engine.Step(0.25f);
        ASSERT_TRUE(Answer("leave"));
        Step(1.0);
        EXPECT_EQ(engine.TimeScale(), scaleWhileAway);
        ASSERT_TRUE(Answer("close"));
        SettleLoads();
        EXPECT_EQ(engine.TimeScale(), 1.0f);
        const double before = engine.Time();
        engine.Step(0.25f);
        EXPECT_GT(engine.Time(), before) << "game time runs again after the close";
    }
}

TEST_F(AdmobManagerTest, AVideoClosedEarlyEarnsNothingAndTheNextOneLoads) {
    StartAds();
    AdmobManager::ShowRewardedVideo(RewardAdType::Gems);
    Step(2.0);
    const std::size_t loads = Loads();
    ASSERT_TRUE(Answer("close"));
    SettleLoads();
    EXPECT_FALSE(MainManager::GiveGems);
    EXPECT_EQ(AdmobManager::CurrentAdType(), RewardAdType::Gems) << "kept until a reward is handed over";
    EXPECT_EQ(engine.TimeScale(), 1.0f);
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_EQ(Loads(), loads + 1);
    EXPECT_TRUE(AdmobManager::CanShowRewardedVideo());
    const Strings names = Names("analytics");
    EXPECT_EQ(std::count(names.begin(), names.end(), "rw_Gems_done"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "rewarded_all_done"), 0);
}

// With nothing loaded (no fill, or the player switched the ads off) no video is shown and no
// show event is sent; only the type and the log line change.
TEST_F(AdmobManagerTest, ShowRewardedVideoWithNothingLoadedShowsNothing) {
    for (const bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff ? "ads switched off" : "no fill");
        engine::sdk::LocalAdsConfig config = AdsConfig();
        config.fillPercent = switchedOff ? 100 : 0;
        config.enabled = !switchedOff;
        AdmobManager::ResetClassState();
        StartAds(config);
        engine::Log::Capture log;
        EXPECT_FALSE(AdmobManager::CanShowRewardedVideo());
        AdmobManager::ShowRewardedVideo(RewardAdType::DoubleLevelGems);
        engine.Step(0.25f);
        EXPECT_EQ(ShownAd(), nullptr);
        EXPECT_FALSE(engine.IsPaused());
        EXPECT_TRUE(log.Contains("ShowRewardedVideo: DoubleLevelGems"));
        EXPECT_EQ(AdmobManager::CurrentAdType(), RewardAdType::DoubleLevelGems);
        const Strings names = Names("analytics");
        EXPECT_EQ(std::count(names.begin(), names.end(), "RewardedDoubleLevelGems_ShowAd"), 0);
        Step(12.0);
        AdmobManager::ShowIntertitial();
        EXPECT_EQ(ShownAd(), nullptr);
        // Switched off, nothing fails either, so nothing is retried.
        if (switchedOff) {
            EXPECT_EQ(engine.TaskCount(), 0u);
        }
        engine.Destroy(manager->gameObject().GetComponent<AdmobManager>());
        engine.Step(0.25f);
    }
}

// A failed load is retried once after 15 s of real time, for ever, and a time scale of 0 does not
// hold the retries back.
TEST_F(AdmobManagerTest, FailedLoadsAreRetriedEveryFifteenSecondsOfRealTimeAtTimeScaleZero) {
    engine::sdk::LocalAdsConfig config = AdsConfig();
    config.fillPercent = 0;
    StartAds(config, false);
    Step(1.25); // Initialize: one interstitial and one video load
    ASSERT_EQ(Loads(), 2u);
    engine.SetTimeScale(0.0f);
    const double gameTime = engine.Time();
    std::vector<double> retries;
    for (std::size_t next = 4; retries.size() < 3 && engine.RealTime() < 120.0; engine.Step(0.25f)) {
        ASSERT_TRUE(ads->WaitForLoads(std::chrono::seconds(2)));
        if (Loads() >= next) {
            EXPECT_EQ(Loads(), next) << "both kinds are retried together, once each";
            retries.push_back(engine.RealTime());
            next += 2;
        }
    }
    ASSERT_EQ(retries.size(), 3u);
    // The failure is applied a frame after the load, and the wait starts there.
    EXPECT_DOUBLE_EQ(retries[1] - retries[0], 15.25);
    EXPECT_DOUBLE_EQ(retries[2] - retries[1], 15.25);
    EXPECT_EQ(engine.Time(), gameTime);
}

// Every load carries the three test devices of the settings, in their order.
TEST_F(AdmobManagerTest, LoadsCarryTheTestDevicesOfTheSettings) {
    StartAds();
    const Strings devices = engine::Settings::GetStringList("ads.testDevices");
    ASSERT_EQ(devices.size(), 3u);
    const auto requests = ads->RequestedTestDevices();
    ASSERT_EQ(requests.size(), 2u);
    for (const Strings& request : requests) EXPECT_EQ(request, devices);
    EXPECT_TRUE(ads->AdMonitoringStarted());
}
