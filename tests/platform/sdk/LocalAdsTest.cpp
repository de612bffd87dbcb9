#include "platform/sdk/LocalAds.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/AdOverlay.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using engine::sdk::AdOverlay;
using engine::sdk::LocalAds;
using engine::sdk::LocalAdsConfig;
using velkar_test::ScratchDir;
using velkar_test::WriteBytes;

namespace {

const std::string ShippedSettings = std::string(VELKAR_SOURCE_ASSETS) + "/settings.json";

class LocalAdsSettingsTest : public ::testing::Test {
protected:
    ~LocalAdsSettingsTest() override { engine::Settings::Load(ShippedSettings, {}); }
    // Loads the shipped settings with a player's file holding `adsValues` under "ads".
    void LoadWithUserAds(const std::string& adsValues) {
        WriteBytes(user, R"({"values":{"ads":{)" + adsValues + "}}}");
        ASSERT_TRUE(engine::Settings::Load(ShippedSettings, user));
    }
    ScratchDir dir;
    std::string user = dir.File("settings.json");
};

} // namespace

// The shipped forms take identifiers as the ad network issues them, not only our zeros, and turn
// away anything else with the shipped value kept.
TEST_F(LocalAdsSettingsTest, IdentifiersOfTheRealFormsAreTakenAndOthersRefused) {
    engine::Settings::Load(ShippedSettings, {});
    const std::string shippedApp = engine::Settings::GetString("ads.appId");
    const std::string shippedUnit = engine::Settings::GetString("ads.rewardedVideo");
    const struct {
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"appId", "ca-app-pub-7302914486219055~4810236597", true},
        {"rewardedVideo", "ca-app-pub-7302914486219055/9158302741", true},
        {"appId", "ca-app-pub-7302914486219055/4810236597", false}, // a unit's slash in an app id
        {"rewardedVideo", "ca-app-pub-730291448621905/9158302741", false}, // 15-digit account
        {"rewardedVideo", "ca-app-pub-7302914486219055/91583027410", false},
        {"rewardedVideo", " ca-app-pub-7302914486219055/9158302741", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        engine::Log::Capture log;
        LoadWithUserAds("\"" + std::string(c.key) + "\":\"" + c.value + "\"");
        const std::string read = engine::Settings::GetString(std::string("ads.") + c.key);
        const std::string shipped = std::string(c.key) == "appId" ? shippedApp : shippedUnit;
        EXPECT_EQ(read, c.taken ? std::string(c.value) : shipped);
        EXPECT_EQ(log.ContainsPart(std::string("User setting \"ads.") + c.key + "\""), !c.taken);
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("7302914486219055"), std::string::npos) << line.text;
    }

    LoadWithUserAds(R"("testDevices":["0A1B2C3D4E5F60718293A4B5C6D7E8F9","00000000000000000000000000000002","00000000000000000000000000000003"])");
    EXPECT_EQ(engine::Settings::GetStringList("ads.testDevices").front(), "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
    LoadWithUserAds(R"("testDevices":["0a1b2c3d4e5f60718293a4b5c6d7e8f9","00000000000000000000000000000002","00000000000000000000000000000003"])");
    EXPECT_EQ(engine::Settings::GetStringList("ads.testDevices").front(), "00000000000000000000000000000001")
        << "test devices are upper-case hexadecimal";
}

TEST_F(LocalAdsSettingsTest, TheStandInTakesItsBehaviourFromTheSettingsAndKeepsDefaultsForValuesOutOfRange) {
    LoadWithUserAds(R"("enabled":false,"loadDelayMs":250,"fillPercent":40,"fillSeed":9,"interstitialSeconds":3,"rewardedSeconds":0)");
    LocalAdsConfig config = LocalAdsConfig::FromSettings();
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.loadDelay, 250ms);
    EXPECT_EQ(config.fillPercent, 40);
    EXPECT_EQ(config.fillSeed, 9u);
    EXPECT_EQ(config.interstitialSeconds, 3.0);
    EXPECT_EQ(config.rewardedSeconds, 0.0);

    engine::Log::Capture log;
    LoadWithUserAds(R"("loadDelayMs":-1,"fillPercent":101,"rewardedSeconds":121)");
    config = LocalAdsConfig::FromSettings();
    const LocalAdsConfig defaults;
    EXPECT_EQ(config.loadDelay, defaults.loadDelay);
    EXPECT_EQ(config.fillPercent, defaults.fillPercent);
    EXPECT_EQ(config.rewardedSeconds, defaults.rewardedSeconds);
    EXPECT_TRUE(log.ContainsPart("ads.loadDelayMs must be 0 to 600000"));
    EXPECT_TRUE(log.ContainsPart("ads.fillPercent must be 0 to 100"));
    EXPECT_TRUE(log.ContainsPart("ads.rewardedSeconds must be 0 to 120"));
}

namespace {

// The stand-in on its own, with the outcome of each interstitial load counted from its notices.
struct InterstitialLoad {
    std::atomic<int> loaded{0};
    std::atomic<int> failed{0};
    std::string failure;
};

void Load(engine::sdk::InterstitialAd& ad, InterstitialLoad& out) {
    ad.OnAdLoaded([&out](const void*) { ++out.loaded; });
    ad.OnAdFailedToLoad([&out](const void*, const engine::sdk::AdFailedToLoadEventArgs& args) {
        out.failure = args.Message;
        ++out.failed;
    });
    ad.LoadAd(engine::sdk::AdRequest::Builder().AddTestDevice("00000000000000000000000000000001").Build());
}

} // namespace

// Each load reports once from a worker: loaded when filled, failed with a reason otherwise; a
// stand-in switched off reports nothing at all, and a destroyed ad stays silent.
TEST(LocalAdsTest, ALoadEndsByTheFillRateTheInitialisationAndTheSwitch) {
    const struct {
        const char* name;
        bool enabled;
        int fillPercent;
        bool initialise;
        bool destroy;
        int loaded;
        int failed;
        const char* failure;
    } cases[] = {
        {"filled", true, 100, true, false, 1, 0, ""},
        {"no fill", true, 0, true, false, 0, 1, "no fill"},
        {"not initialised", true, 100, false, false, 0, 1, "the ads SDK is not initialised"},
        {"switched off", false, 100, true, false, 0, 0, ""},
        {"destroyed while loading", true, 100, true, true, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalAdsConfig config;
        config.enabled = c.enabled;
        config.fillPercent = c.fillPercent;
        config.loadDelay = 20ms;
        LocalAds ads(config);
        if (c.initialise) engine::sdk::Ads()->Initialize("ca-app-pub-0000000000000000~0000000001");
        auto ad = engine::sdk::Ads()->CreateInterstitial("ca-app-pub-0000000000000000/0000000001");
        InterstitialLoad load;
        Load(*ad, load);
        if (c.destroy) ad->Destroy();
        ASSERT_TRUE(ads.WaitForLoads(2s));
        EXPECT_EQ(load.loaded, c.loaded);
        EXPECT_EQ(load.failed, c.failed);
        EXPECT_EQ(load.failure, c.failure);
        EXPECT_EQ(ad->IsLoaded(), c.loaded == 1);
        ASSERT_EQ(ads.RequestedTestDevices().size(), 1u);
        EXPECT_EQ(ads.RequestedTestDevices()[0], std::vector<std::string>{"00000000000000000000000000000001"});
    }
    EXPECT_EQ(engine::sdk::Ads(), nullptr) << "nothing stays installed";
}

// The draw is seeded, so a run with the same seed fills the same loads.
TEST(LocalAdsTest, TheSameSeedFillsTheSameLoads) {
    auto outcomes = [](uint64_t seed) {
        LocalAdsConfig config;
        config.fillPercent = 50;
        config.fillSeed = seed;
        config.loadDelay = 0ms;
        LocalAds ads(config);
        engine::sdk::Ads()->Initialize("ca-app-pub-0000000000000000~0000000001");
        std::string filled;
        for (int i = 0; i < 24; ++i) {
            auto ad = engine::sdk::Ads()->CreateInterstitial("ca-app-pub-0000000000000000/0000000001");
            InterstitialLoad load;
            Load(*ad, load);
            EXPECT_TRUE(ads.WaitForLoads(2s));
            filled += load.loaded ? '1' : '0';
        }
        return filled;
    };
    const std::string first = outcomes(5);
    EXPECT_EQ(outcomes(5), first);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

// On an engine's clock a load ends at the first frame past its delay, whatever the wall clock
// says, so two headless runs on the same step see their ads at the same frames.
TEST(LocalAdsTest, OnAnEnginesClockALoadEndsAtTheFirstFramePastItsDelay) {
    engine::Engine engine;
    LocalAdsConfig config;
    config.loadDelay = 500ms;
    LocalAds ads(config, &engine);
    engine::sdk::Ads()->Initialize("ca-app-pub-0000000000000000~0000000001");
    for (int run = 0; run < 2; ++run) {
        auto ad = engine::sdk::Ads()->CreateInterstitial("ca-app-pub-0000000000000000/0000000001");
        InterstitialLoad load;
        Load(*ad, load);
        engine.Step(0.25f);
        EXPECT_FALSE(ad->IsLoaded()) << "a quarter of a second in";
        engine.Step(0.125f);
        engine.Step(0.0625f);
        EXPECT_FALSE(ad->IsLoaded());
        engine.Step(0.0625f);
        EXPECT_TRUE(ad->IsLoaded()) << "the frame that reaches half a second";
        EXPECT_EQ(load.loaded, 1);
    }
}

namespace {

class AdOverlayTest : public ::testing::Test {
protected:
    AdOverlayTest() { engine::Overlays::Reset(); }
    ~AdOverlayTest() override { engine::Overlays::Reset(); }

    std::shared_ptr<AdOverlay> Show(AdOverlay::Kind kind, double seconds) {
        AdOverlay::Notices notices;
        notices.rewarded = [this] { events.push_back("rewarded"); };
        notices.leaving = [this] { events.push_back("leaving"); };
        notices.closed = [this] { events.push_back("closed"); };
        auto overlay = std::make_shared<AdOverlay>(kind, seconds, std::move(notices));
        engine::Overlays::Show(overlay);
        return overlay;
    }
    // Draws a frame at that real time on a canvas of that size, as the frame drawing does.
    static void Frame(double realTime, glm::vec2 canvas = {1080.0f, 1920.0f}) {
        engine::Overlays::Tick(realTime);
        engine::DrawList list;
        list.canvasSize = canvas;
        engine::Overlays::AppendAll(list, realTime);
    }
    static glm::vec2 Centre(const AdOverlay::Box& box) { return box.position + box.size * 0.5f; }
    static void Click(glm::vec2 point) {
        EXPECT_TRUE(engine::Overlays::RoutePointer(point, true));
        engine::Overlays::RoutePointer(point, false); // nothing takes it once the press closed the ad
    }

    std::vector<std::string> events;
};

} // namespace

// A recording writes down the player's decisions on an ad as the answers a script gives.
TEST_F(AdOverlayTest, ThePlayersDecisionsAreToldAsScriptAnswers) {
    std::vector<std::string> answers;
    engine::Overlays::ObserveAnswers([&answers](const engine::Overlay&, std::string_view a) { answers.emplace_back(a); });
    const glm::vec2 canvas{1080.0f, 1920.0f};
    Show(AdOverlay::Kind::RewardedVideo, 3.0);
    Frame(0.0);
    Click(Centre(AdOverlay::LeaveControl(canvas)));
    EXPECT_TRUE(engine::Overlays::RouteKey(engine::Action::Back, true));
    Show(AdOverlay::Kind::Interstitial, 3.0);
    Frame(1.0);
    Click(Centre(AdOverlay::CloseControl(canvas)));
    Show(AdOverlay::Kind::RewardedVideo, 3.0);
    ASSERT_TRUE(engine::Overlays::Top()->Answer("watch"));
    Frame(2.0); // a countdown that runs out is no decision
    engine::Overlays::ObserveAnswers({});
    EXPECT_EQ(answers, (std::vector<std::string>{"leave", "close", "close", "watch"}));
}

// The close control answers the mouse and Escape answers the back key, on a tall canvas and a
// wide one; the leave control tells of leaving and keeps the ad up.
TEST_F(AdOverlayTest, TheCloseControlAndTheBackKeyCloseTheAdAndLeavingKeepsItUp) {
    for (const glm::vec2 canvas : {glm::vec2{1080.0f, 1920.0f}, glm::vec2{1920.0f, 1080.0f}}) {
        SCOPED_TRACE(std::to_string(canvas.x) + " x " + std::to_string(canvas.y));
        const AdOverlay::Box close = AdOverlay::CloseControl(canvas);
        const AdOverlay::Box leave = AdOverlay::LeaveControl(canvas);
        for (const AdOverlay::Box& box : {close, leave}) {
            EXPECT_GE(box.position.x, 0.0f);
            EXPECT_GE(box.position.y, 0.0f);
            EXPECT_LE(box.position.x + box.size.x, canvas.x);
            EXPECT_LE(box.position.y + box.size.y, canvas.y);
        }
        EXPECT_FALSE(close.Contains(Centre(leave)));

        events.clear();
        Show(AdOverlay::Kind::Interstitial, 5.0);
        Frame(0.0, canvas);
        Click(Centre(leave));
        EXPECT_EQ(events, (std::vector<std::string>{"leaving"}));
        ASSERT_TRUE(engine::Overlays::AnyShown());
        Click(Centre(close));
        EXPECT_EQ(events, (std::vector<std::string>{"leaving", "closed"}));
        EXPECT_FALSE(engine::Overlays::AnyShown());

        events.clear();
        Show(AdOverlay::Kind::Interstitial, 5.0);
        Frame(0.0, canvas);
        EXPECT_TRUE(engine::Overlays::RouteKey(engine::Action::Back, true));
        EXPECT_EQ(events, (std::vector<std::string>{"closed"}));
        EXPECT_FALSE(engine::Overlays::AnyShown());
    }
}

// The reward comes once, when the countdown of real time runs out; closing earlier earns nothing.
TEST_F(AdOverlayTest, ARewardedVideoPaysOnlyWhenItsCountdownRunsOut) {
    auto video = Show(AdOverlay::Kind::RewardedVideo, 3.0);
    Frame(100.0); // its first frame on screen starts the countdown
    Frame(102.9);
    EXPECT_TRUE(events.empty());
    Frame(103.0);
    Frame(104.0);
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded"}));
    EXPECT_TRUE(engine::Overlays::AnyShown()) << "the player closes it";
    EXPECT_TRUE(engine::Overlays::RouteKey(engine::Action::Back, true));
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));

    events.clear();
    Show(AdOverlay::Kind::RewardedVideo, 3.0);
    Frame(200.0);
    Frame(202.5);
    EXPECT_TRUE(engine::Overlays::RouteKey(engine::Action::Back, true));
    Frame(210.0);
    EXPECT_EQ(events, (std::vector<std::string>{"closed"}));

    events.clear();
    Show(AdOverlay::Kind::Interstitial, 1.0);
    Frame(300.0);
    Frame(302.0);
    EXPECT_TRUE(events.empty()) << "an interstitial pays nothing";
}
