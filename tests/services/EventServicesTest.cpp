#include "services/FacebookManager.h"
#include "services/FirebaseManager.h"
#include "services/FlurryManager.h"
#include "services/TenjinManager.h"

#include "services/ServicesFixture.h"

#include "core/DateTimeCode.h"
#include "core/GameValues.h"
#include "scenes/BootScene.h"
#include "scenes/MainScene.h"
#include "track/Levels.h"

#include "platform/device/DeviceId.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/settings/Settings.h"

#include <algorithm>

using velkar::FacebookManager;
using velkar::FirebaseManager;
using Strings = std::vector<std::string>;

namespace {

class EventServicesTest : public velkar_test::ServicesTest {};

} // namespace

TEST_F(EventServicesTest, SocialActivationNeedsAnInitialisedSdk) {
    engine::sdk::LocalSdkConfig config = Config();
    config.socialAppId.clear();
    Install(config);
    engine::Log::Capture log;
    FacebookManager::Initialize();
    FacebookManager::LogAppStartedEvent();
    EXPECT_TRUE(log.Contains("FACEBOOK FAILED"));
    EXPECT_TRUE(Names("social").empty());

    Install();
    FacebookManager::Initialize();
    FacebookManager::LogAppStartedEvent();
    EXPECT_EQ(Names("social"), (Strings{"sdk_initialised", "fb_mobile_activate_app"}));
    // The capture spans both halves, so a count of 1 means that the second start, with the app id
    // back, logged no failure.
    EXPECT_EQ(log.Count("FACEBOOK FAILED"), 1u);
}

// Usage analytics starts with its options when the scene starts; install attribution connects and
// says "App Open" then, and only connects again at each resume.
TEST_F(EventServicesTest, SceneStartAndResumeConnectTheAttributionAndUsageServices) {
    Install();
    engine.BeginBuild();
    engine::GameObject* holder = engine.CreateObject("Services");
    auto* flurry = holder->AddComponent<velkar::FlurryManager>();
    holder->AddComponent<velkar::TenjinManager>();
    engine.EndBuild();
    // The key is already in place before the first frame is stepped.
    EXPECT_EQ(flurry->FLURRY_API_KEY, engine::Settings::GetString("usageAnalytics.apiKey"));
    engine.Step(1.0f / 60.0f);
    // Pause and resume each get a frame of their own. The expected list holds nothing for the
    // pause; its second "sdk_connected" belongs to the resume.
    engine.NotifyPause(true);
    engine.Step(1.0f / 60.0f);
    engine.NotifyPause(false);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Names(), (Strings{"session_started", "sdk_connected", "App Open", "sdk_connected"}));
    EXPECT_EQ(Lines().front().at("parameters"),
              (nlohmann::json{{"crashReporting", true}, {"logEnabled", true}, {"logLevel", 2}, {"messaging", true}}));
}

// The boot scene starts the services and hands over to the main scene; the ball touching the start
// marker and a level change send their events; a play leaves no key, identifier or token in the
// events file or the log.
TEST_F(EventServicesTest, APlayOfTheMainSceneReportsItsEventsAndNoSecrets) {
    Install();
    // The tutorial is behind this player: the autopilot's first run starts at once.
    engine::PlayerPrefs::SetInt(velkar::GameValues::TutorialPassed, 1);
    // Capturing starts before the scenes are registered, so the search for secrets at the end
    // covers the boot as well as the run.
    engine::Log::Capture log;
    engine::PhysicsWorld physics(engine);
    velkar::MainSceneOptions options;
    options.autopilot = true;
    velkar::RegisterBootScene(engine);
    velkar::RegisterMainScene(engine, options);
    engine.LoadScene(velkar::BootSceneIndex);
    // The splash takes 3.9 s of game time; the analytics check answers at once.
    for (int frame = 0; frame < 600 && engine.ActiveScene().buildIndex != velkar::MainSceneIndex; ++frame) {
        // At 60 frames a second the splash needs about 234 frames; the limit of 600, or 10 s,
        // keeps a scene that never changes from hanging the test.
        engine.Step(1.0f / 60.0f);
        // Frames pass much faster than real time, so the workers are waited for here; otherwise
        // the frames could run out before the analytics check has answered.
        if (!FirebaseManager::FirebaseIsReady.load()) {
            ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
        }
    }
    ASSERT_EQ(engine.ActiveScene().buildIndex, velkar::MainSceneIndex);
    const std::string firstEntry = engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey);
    ASSERT_TRUE(velkar::DateTimeCode::FromText(firstEntry).has_value()) << firstEntry;
    EXPECT_EQ(firstEntry.front(), '-');

    ASSERT_TRUE(FramesUntil([] { return FirebaseManager::FirebaseIsReady.load(); }));
    ASSERT_TRUE(FramesUntil([this] {
        const Strings names = Names("analytics");
        return std::find(names.begin(), names.end(), "game_started") != names.end();
    }));
    auto* levels = engine.FindObjectOfType<velkar::Levels>();
    ASSERT_NE(levels, nullptr);
    // Counted after "game_started" has arrived, so the slice compared below begins with the level
    // changes.
    const std::size_t before = Names("analytics").size();
    // The event names the level below the new one: 0 sends nothing, 1 sends "level_0_completed"
    // and 4 sends "level_3_completed". The jump to 4 sends one event, not one for each level
    // skipped, and the change to 7 is silent while IgnoreLevelChange is set.
    levels->CurrentLevel(0);
    levels->CurrentLevel(1);
    levels->IgnoreLevelChange = true;
    levels->CurrentLevel(7);
    levels->IgnoreLevelChange = false;
    levels->CurrentLevel(4);
    const Strings names = Names("analytics");
    EXPECT_EQ(Strings(names.begin() + static_cast<long>(before), names.end()),
              (Strings{"level_0_completed", "level_3_completed"}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "next_day_login"), 0) << "not on the first day";
    // Attribution started first, told the player and the application (by the device id and the
    // package id, neither of which is written).
    ASSERT_EQ(Names("attribution"), Strings{"sdk_initialised"});
    EXPECT_EQ(Lines().front().at("service"), "attribution");
    for (const auto& line : Lines()) {
        if (line.at("service") != "attribution") continue;
        EXPECT_EQ(line.at("parameters"), (nlohmann::json{{"callbackObject", "AppsFlyerTrackerCallbacks"},
                                                         {"appIdSet", true},
                                                         {"customerUserIdSet", true}}));
    }
    Settle();
    // Shows that the token's log line was really written, so the search below looks through a log
    // where the token could have appeared.
    EXPECT_TRUE(log.ContainsPart("Received Registration Token: "));

    // The raw bytes are searched rather than parsed fields, so a secret would be found in a name,
    // a parameter or anywhere else in the file.
    const std::string events = velkar_test::ReadBytes(dir.File("events.jsonl"));
    std::vector<std::string> secrets = {sdks->PushToken(), engine::DeviceId::UniqueIdentifier()};
    for (const char* key : {"usageAnalytics.apiKey", "installAttribution.apiKey", "attribution.devKey", "social.appId",
                            "device.idSalt", "ads.appId", "adMonitoring.appKey", "store.packageId"}) {
        secrets.push_back(engine::Settings::GetString(key));
    }
    for (const std::string& secret : secrets) {
        // An empty string is found at position 0 of any text, and a very short one could match by
        // chance, so a missing setting stops the test here.
        ASSERT_GE(secret.size(), 12u);
        EXPECT_EQ(events.find(secret), std::string::npos) << secret;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
}

// Keys and identifiers of the event services are taken in their real forms, and only in those.
TEST(EventServiceSettings, RealIdentifiersOfTheDeclaredFormsAreAccepted) {
    velkar_test::ScratchDir dir;
    const std::string shipped = std::string(VELKAR_SOURCE_ASSETS) + "/settings.json";
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    };
    // Refused values are near misses: the usage key in lower case or with 19 characters instead of
    // 20, the two attribution keys with a '-' or '_' in last place. The salt may contain both
    // signs.
    const Case cases[] = {
        {"usageAnalytics.apiKey", "7K9KY5K7YZ6PCS6KX8FL", true},
        {"usageAnalytics.apiKey", "7k3fx6p5xt9qwy8me5kd", false},
        {"usageAnalytics.apiKey", "7K8YS5Q3GU6MXK8BP4M", false},
        {"installAttribution.apiKey", "Q8ZK3M7XW2PV9RT4NB6JC1HD5LF0GYSA", true},
        {"installAttribution.apiKey", "Q8ZK3M7XW2PV9RT4NB6JC1HD5LF0GYS-", false},
        {"attribution.devKey", "aZ3kP9qLmX7vB2nR8tY4wE", true},
        {"attribution.devKey", "aZ3kP9qLmX7vB2nR8tY4w_", false},
        {"analytics.dependencyStatus", "UnavailableMissing", true},
        {"analytics.dependencyStatus", "Broken", false},
        {"device.idSalt", "f3b9c1d7e5a2-velkar_77", true},
        {"device.idSalt", "short", false},
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        const auto dot = key.find('.');
        // Splits the key at its dot, so "device.idSalt" becomes {"values": {"device": {"idSalt":
        // ...}}}. The doubled braces make each level a JSON object; a single pair of strings in
        // one set of braces would become an array.
        const nlohmann::json user{{"values", {{key.substr(0, dot), {{key.substr(dot + 1), c.value}}}}}};
        velkar_test::WriteBytes(dir.File("user.json"), user.dump());
        // A new capture for each case, since a line left from a refused value would fail the next
        // accepted one.
        engine::Log::Capture log;
        // Load must succeed for refused values too: a bad entry costs only itself and a log line,
        // and that line must not quote the value.
        ASSERT_TRUE(engine::Settings::Load(shipped, dir.File("user.json")));
        EXPECT_EQ(engine::Settings::GetString(key) == c.value, c.accepted) << c.key << " = " << c.value;
        EXPECT_EQ(log.Lines().empty(), c.accepted) << c.key << " = " << c.value;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(c.value), std::string::npos) << line.text;
    }
    // Settings are shared by the whole process, so the shipped file is loaded alone again to keep
    // the last case's user value out of later tests.
    engine::Settings::Load(shipped, {});
}
