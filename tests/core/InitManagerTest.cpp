#include "core/DateTimeCode.h"
#include "core/GameValues.h"
#include "core/InitManager.h"
#include "core/SplashLoader.h"
#include "scenes/BootScene.h"
#include "scenes/MainScene.h"
#include "services/FirebaseManager.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/LocalSdks.h"
#include "platform/ui/Graphic.h"

#include "support/LocaleVariables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

using velkar::FirebaseManager;
using velkar::GameValues;
using velkar::InitManager;

namespace {

constexpr float Step = 1.0f / 60.0f;

// The boot scene over a fresh preferences store, an in-memory reminder plug-in and a stand-in main
// scene that only marks that it was loaded.
class BootTest : public ::testing::Test {
protected:
    BootTest() {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.File("prefs.json"));
        FirebaseManager::ResetForNewProcess();
        engine::Clock::StartAt(*engine::Clock::ParseLocal("2027-01-05T10:00:00"));
        velkar::RegisterBootScene(engine);
        engine.RegisterScene(velkar::MainSceneIndex, "Main", [](engine::Engine& e) { e.CreateObject("MainMarker"); });
    }
    ~BootTest() override {
        sdks.reset();
        FirebaseManager::ResetForNewProcess();
        engine::PlayerPrefs::Close();
        engine::Clock::StartAtSystemTime();
    }

    void Boot() { engine.LoadScene(velkar::BootSceneIndex); }
    bool InMainScene() const { return engine.ActiveScene().buildIndex == velkar::MainSceneIndex; }
    // Game time at the end of the frame that loaded the main scene; nothing if it did not load within `limit`.
    std::optional<double> FramesUntilMainScene(double limit) {
        while (engine.Time() < limit) {
            engine.Step(Step);
            if (InMainScene()) return engine.Time();
        }
        return std::nullopt;
    }

    velkar_test::ScratchDir dir;
    engine::Engine engine;
    std::unique_ptr<engine::sdk::LocalSdks> sdks;
    engine::sdk::LocalNotifications reminders{engine::sdk::LocalNotifications::Config{}};
};

TEST_F(BootTest, AFreshInstallationGetsItsBallItsFirstEntryAndThreeReminders) {
    engine::Log::Capture log;
    Boot();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VelkarOwnedBallDefault", -1), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SelectedBallKey, -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey, -1), 1);
    const std::string firstEntry = engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey);
    ASSERT_FALSE(firstEntry.empty());
    EXPECT_EQ(firstEntry.front(), '-');
    const auto moment = velkar::DateTimeCode::FromText(firstEntry);
    ASSERT_TRUE(moment);
    EXPECT_LT(std::chrono::abs(*moment - engine::Clock::Now()), std::chrono::minutes(1));
    EXPECT_TRUE(log.Contains("SENDING NOTIFICATION"));
    EXPECT_EQ(engine.TargetFrameRate(), 300);

    struct Expected {
        std::chrono::hours delay;
        std::string_view title, message, callback;
    };
    const Expected expected[] = {
        {std::chrono::hours(24), GameValues::LocalNotification24hTitle, GameValues::LocalNotification24hMessage,
         "24hNotificationCallback"},
        {std::chrono::hours(72), GameValues::LocalNotification3DTitle, GameValues::LocalNotification3DMessage,
         "FiftyGemsNotificationCallback"},
        {std::chrono::hours(168), GameValues::LocalNotification7DTitle, GameValues::LocalNotification7DMessage,
         "UnlockNewBallNotificationCallback"},
    };
    const auto& scheduled = reminders.Reminders();
    ASSERT_EQ(scheduled.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& n = scheduled[i].notification;
        EXPECT_EQ(n.title, expected[i].title) << i;
        EXPECT_EQ(n.message, expected[i].message) << i;
        EXPECT_EQ(n.callbackData, expected[i].callback) << i;
        EXPECT_EQ(n.smallIcon, engine::sdk::DiamondIcon) << i;
        EXPECT_EQ(n.largeIcon, "app_icon") << i;
        EXPECT_TRUE(n.multiLine) << i;
        EXPECT_LT(std::chrono::abs(scheduled[i].due - (*moment + expected[i].delay)), std::chrono::minutes(1)) << i;
        if (i > 0) {
            EXPECT_NE(n.id, scheduled[i - 1].notification.id);
        }
    }
}

// A later launch only counts itself: no reminders, no new first entry, no change of ownership,
// also when the default ball's key is there but says 0.
TEST_F(BootTest, ALaterLaunchOnlyCountsItself) {
    engine::PlayerPrefs::SetInt(GameValues::SessionsCounterKey, 1);
    engine::PlayerPrefs::SetString(FirebaseManager::TimeOfFirstEntryKey, "-8585000000000000000");
    engine::PlayerPrefs::SetInt("VelkarOwnedBallDefault", 0);
    engine::PlayerPrefs::SetInt(GameValues::SelectedBallKey, 4);
    engine::Log::Capture log;
    Boot();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey), "-8585000000000000000");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VelkarOwnedBallDefault", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SelectedBallKey), 4);
    EXPECT_TRUE(reminders.Reminders().empty());
    EXPECT_FALSE(log.Contains("SENDING NOTIFICATION"));
}

// A reminder that cannot be kept stops the block with its error; the launch still counts, the first
// entry stays stored, and the next launch schedules nothing.
TEST_F(BootTest, AFailedReminderIsLoggedAndTheRestStayUnscheduled) {
    // A plain file where the reminders' folder should be: every save fails.
    std::ofstream(dir.File("blocker")) << "not a folder";
    engine::sdk::LocalNotifications::Config blocked;
    blocked.file = dir.File("blocker") + "/reminders.json";
    engine::sdk::LocalNotifications failing(blocked);
    engine::Log::Capture log;
    Boot();
    EXPECT_TRUE(log.ContainsPart("NOTIFICATION ERROR: the reminders file "));
    EXPECT_TRUE(failing.Reminders().empty());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey), 1);
    EXPECT_FALSE(engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey).empty());
    ASSERT_TRUE(FramesUntilMainScene(30.0)) << "the start-up goes on";
}

// A player whose launch count is lost or broken is not a new player: the damaged preferences or the
// reminders of the first launch show it, so no second set of reminders is scheduled and the first
// entry stays, given back from the first reminder's scheduling where the preferences lost it.
TEST_F(BootTest, ALostOrBrokenLaunchCountIsNoSecondFirstLaunch) {
    struct Case {
        const char* name;
        void (*damage)(const velkar_test::ScratchDir& dir);
        bool firstEntryKept; // false: restored from the reminders
    };
    const Case cases[] = {
        {"prefs and their copy damaged",
         [](const velkar_test::ScratchDir& d) {
             std::ofstream(d.File("prefs.json")) << "{broken";
             std::ofstream(d.File("prefs.json.bak")) << "\x01\x02";
         },
         false},
        {"prefs and their copy gone, the reminders remain",
         [](const velkar_test::ScratchDir& d) {
             std::filesystem::remove(d.File("prefs.json"));
             std::filesystem::remove(d.File("prefs.json.bak"));
         },
         false},
        {"a launch count of -1",
         [](const velkar_test::ScratchDir&) {
             engine::PlayerPrefs::SetInt(GameValues::SessionsCounterKey, -1);
             ASSERT_TRUE(engine::PlayerPrefs::Save());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velkar_test::ScratchDir data;
        engine::sdk::LocalNotifications::Config config;
        config.file = data.File("reminders.json");
        // Each launch is a process of its own: the preferences and the plug-in are opened afresh.
        auto launch = [&](auto&& check) {
            engine::PlayerPrefs::Close();
            engine::PlayerPrefs::Open(data.File("prefs.json"));
            FirebaseManager::ResetForNewProcess();
            engine::sdk::LocalNotifications plugin(config);
            engine::Engine e;
            velkar::RegisterBootScene(e);
            e.RegisterScene(velkar::MainSceneIndex, "Main", [](engine::Engine& m) { m.CreateObject("MainMarker"); });
            e.LoadScene(velkar::BootSceneIndex);
            check(plugin);
            ASSERT_TRUE(engine::PlayerPrefs::Save());
        };
        std::string firstEntry;
        launch([&](const engine::sdk::LocalNotifications& plugin) {
            ASSERT_EQ(plugin.Reminders().size(), 3u);
            firstEntry = engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey);
        });
        ASSERT_FALSE(firstEntry.empty());
        engine::PlayerPrefs::Save(); // the copy beside the file
        c.damage(data);
        engine::Clock::StartAt(*engine::Clock::ParseLocal("2027-01-09T12:00:00"));
        engine::Log::Capture log;
        launch([&](const engine::sdk::LocalNotifications& plugin) {
            EXPECT_EQ(plugin.Reminders().size(), 3u) << "a second set of reminders";
            EXPECT_FALSE(log.Contains("SENDING NOTIFICATION"));
            EXPECT_EQ(engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey), 2);
            const std::string entry = engine::PlayerPrefs::GetString(FirebaseManager::TimeOfFirstEntryKey);
            if (c.firstEntryKept) {
                EXPECT_EQ(entry, firstEntry);
            } else {
                const auto restored = velkar::DateTimeCode::FromText(entry);
                ASSERT_TRUE(restored) << entry;
                EXPECT_LT(std::chrono::abs(*restored - *velkar::DateTimeCode::FromText(firstEntry)), std::chrono::seconds(1));
            }
        });
        engine::Clock::StartAt(*engine::Clock::ParseLocal("2027-01-05T10:00:00"));
    }
}

// The main scene comes once the splash is done and analytics is ready, whichever is later; a failed
// check or no analytics at all does not hold the player, nor does a check that never answers, past
// its wait.
TEST_F(BootTest, TheMainSceneWaitsForTheSplashAndForAnalytics) {
    enum class Analytics { None, Fails, Silent, Flag };
    struct Case {
        const char* name;
        Analytics analytics;
        double readyAt;  // game time the flag is raised; negative: never
        double loadsFrom, loadsBy;
        const char* warning;
    };
    const Case cases[] = {
        {"ready after 1 s", Analytics::Flag, 1.0, 3.9, 3.9 + 2 * Step, nullptr},
        {"ready after 10 s", Analytics::Flag, 10.0, 10.0, 10.0 + 2 * Step, nullptr},
        {"failed check", Analytics::Fails, -1.0, 3.9, 3.9 + 2 * Step,
         "Analytics is unavailable; the game starts without it"},
        {"no analytics SDK", Analytics::None, -1.0, 3.9, 3.9 + 2 * Step,
         "Analytics is unavailable; the game starts without it"},
        {"never answers", Analytics::Silent, -1.0, InitManager::AnalyticsWaitSeconds,
         InitManager::AnalyticsWaitSeconds + 2 * Step,
         "Analytics has not said it is ready after 15 s; the game starts without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        FirebaseManager::ResetForNewProcess();
        std::unique_ptr<engine::sdk::LocalSdks> services;
        if (c.analytics != Analytics::None) {
            engine::sdk::LocalSdkConfig config;
            config.eventsFile = dir.File("events.jsonl");
            // The flag cases raise the readiness themselves; their check answers after the test.
            config.dependencyCheckDelay = std::chrono::milliseconds(c.analytics == Analytics::Fails ? 0 : 600'000);
            config.dependencyStatus = engine::sdk::DependencyStatus::UnavailableOther;
            services = std::make_unique<engine::sdk::LocalSdks>(config, &e);
        }
        velkar::RegisterBootScene(e);
        e.RegisterScene(velkar::MainSceneIndex, "Main", [](engine::Engine& m) { m.CreateObject("MainMarker"); });
        engine::Log::Capture log;
        e.LoadScene(velkar::BootSceneIndex);
        std::optional<double> loadedAt;
        while (!loadedAt && e.Time() < 30.0) {
            if (c.readyAt >= 0.0 && e.Time() >= c.readyAt) FirebaseManager::FirebaseIsReady.store(true);
            e.Step(Step);
            if (e.ActiveScene().buildIndex == velkar::MainSceneIndex) loadedAt = e.Time();
        }
        ASSERT_TRUE(loadedAt);
        EXPECT_GE(*loadedAt, c.loadsFrom - 1e-6);
        EXPECT_LE(*loadedAt, c.loadsBy + 1e-6);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning));
        }
        // The start-up object lives on without its manager; the splash is gone with its scene.
        engine::GameObject* startup = e.Find("InitManager");
        ASSERT_NE(startup, nullptr);
        e.Step(Step);
        EXPECT_EQ(startup->GetComponent<InitManager>(), nullptr);
        EXPECT_EQ(e.Find("Splash", true), nullptr);
        EXPECT_NE(e.Find("MainMarker"), nullptr);
        services.reset();
    }
}

// The splash shows the logo the language resource asks for, then the loader at 2.4 s in place of
// its picture, and lets the start-up go on at 3.9 s.
TEST_F(BootTest, TheSplashShowsTheLogoForTheLanguageThenTheLoader) {
    struct Case {
        std::optional<std::string> answer;
        std::optional<std::size_t> logo;
    };
    const Case cases[] = {{std::nullopt, 0}, {"Japanese", 1}, {"Korean", 2}, {"Vietnamese", 3},
                          {"", std::nullopt}, {"English", 0}, {"korean", 0}, {"Korean ", 0}};
    for (const Case& c : cases) EXPECT_EQ(velkar::SplashLoader::LogoFor(c.answer), c.logo) << c.answer.value_or("(none)");

    // The logo follows the desktop's language: a Japanese or Korean desktop would show its own.
    velkar_test::LocaleVariables noDesktopLanguage;
    Boot();
    engine::GameObject* splash = engine.Find("Splash");
    ASSERT_NE(splash, nullptr);
    auto* loader = splash->GetComponent<velkar::SplashLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->logos.size(), 4u);
    engine.Step(Step);
    // The default resources have no language value, so the general logo shows.
    EXPECT_TRUE(loader->logos[0]->activeSelf());
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(loader->logos[i]->activeSelf()) << i;
    EXPECT_FALSE(loader->loader->activeSelf());
    // The splash started in that first frame.
    const double started = engine.Time();
    while (engine.Time() < started + 2.4 - 1e-6) {
        EXPECT_FALSE(loader->loader->activeSelf()) << engine.Time();
        engine.Step(Step);
    }
    EXPECT_TRUE(loader->loader->activeSelf());
    EXPECT_FALSE(splash->GetComponent<engine::Image>()->enabled());
    while (engine.Time() < started + 3.9 - 1e-6) {
        EXPECT_FALSE(InitManager::canLoadMainScene) << engine.Time();
        engine.Step(Step);
    }
    EXPECT_TRUE(InitManager::canLoadMainScene);
}

} // namespace

namespace {

// A language the game is started in picks the splash's logo over the desktop's; without one the
// desktop's language decides.
TEST_F(BootTest, AGivenLanguagePicksTheSplashsLogoOverTheDesktops) {
    velkar_test::LocaleVariables koreanDesktop;
    ::setenv("LANG", "ko_KR.UTF-8", 1);
    struct Case {
        std::string language;
        std::size_t logo;
    };
    const Case cases[] = {{"ja", 1}, {"de", 0}, {"en", 0}, {"", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        velkar::RegisterBootScene(engine, c.language);
        Boot();
        engine.Step(Step);
        const engine::GameObject* splash = engine.Find("Splash");
        ASSERT_NE(splash, nullptr);
        const auto* loader = splash->GetComponent<velkar::SplashLoader>();
        ASSERT_EQ(loader->logos.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(loader->logos[i]->activeSelf(), i == c.logo) << i;
    }
}

} // namespace
