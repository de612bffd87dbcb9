#include "support/GameFixture.h"
#include "support/Screens.h"

#include "services/GPGSIds.h"
#include "track/Player.h"
#include "services/GooglePlayGamesManager.h"
#include "ui/UiController.h"

#include "platform/device/AppPaths.h"
#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalGamesService.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using velkar::GooglePlayGamesManager;
using velkar::GPGSIds;
using Value = GooglePlayGamesManager::AchievementsValue;

namespace {

// An engine and the games service's stand-in answering at once, with its file in a scratch folder.
class GamesServiceTest : public ::testing::Test {
protected:
    GamesServiceTest() {
        GooglePlayGamesManager::ResetForNewProcess();
        engine::Overlays::Reset();
    }
    ~GamesServiceTest() override {
        service.reset();
        engine::Overlays::Reset();
        GooglePlayGamesManager::ResetForNewProcess();
        GPGSIds::Load();
    }

    void Install(bool signInFails = false) {
        engine::sdk::LocalGamesServiceConfig config;
        config.stateFile = dir.File("games-service.json");
        config.appId = "000000000001";
        config.playerName = "Ada";
        config.signInDelay = 0ms;
        config.reportDelay = 0ms;
        config.signInFails = signInFails;
        config.incrementalSteps = engine::sdk::LocalGamesServiceConfig::IncrementalStepsFromSettings();
        service.reset();
        service = std::make_unique<engine::sdk::LocalGamesService>(config);
    }
    // Every notice asked for so far has come and the frame has applied what it posted.
    void Settle() {
        ASSERT_TRUE(service->WaitForWorkers(std::chrono::seconds(30)));
        engine.Step(1.0f / 60.0f);
    }
    void SignedIn() {
        Install();
        GooglePlayGamesManager::Initialize();
        Settle();
        ASSERT_TRUE(GooglePlayGamesManager::userLoggedIn);
    }
    std::optional<double> Progress(const std::string& id) { return service->Progress(id); }

    velkar_test::ScratchDir dir;
    engine::Engine engine;
    std::unique_ptr<engine::sdk::LocalGamesService> service;
};

} // namespace

// Start-up signs the player in; the answer reaches the flag on the main thread, a frame later. A
// refused sign-in leaves the player signed out with its log line.
TEST_F(GamesServiceTest, StartUpSignsInAndAFailureIsLogged) {
    for (const bool fails : {false, true}) {
        GooglePlayGamesManager::ResetForNewProcess();
        Install(fails);
        engine::Log::Capture log;
        GooglePlayGamesManager::Initialize();
        ASSERT_TRUE(service->WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_FALSE(GooglePlayGamesManager::userLoggedIn) << "not before the frame";
        engine.Step(1.0f / 60.0f);
        EXPECT_EQ(GooglePlayGamesManager::userLoggedIn, !fails);
        EXPECT_EQ(log.Count("Failed to authenticate user!"), fails ? 1u : 0u);
    }
}

// Only the 5th, 15th and 30th run of a launch unlock anything, each its own achievement.
TEST_F(GamesServiceTest, RunsFiveFifteenAndThirtyUnlockTheirAchievements) {
    SignedIn();
    const std::vector<std::string*> ids = {&GPGSIds::achievement_5_games_in_the_row,
                                           &GPGSIds::achievement_15_games_in_the_row,
                                           &GPGSIds::achievement_30_games_in_the_row};
    std::size_t unlocked = 0;
    for (int run = 1; run <= 31; ++run) {
        GooglePlayGamesManager::AchievementGamesPlayed(run);
        Settle();
        if (run == 5 || run == 15 || run == 30) ++unlocked;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(Progress(*ids[i]), i < unlocked ? std::optional<double>(100.0) : std::nullopt) << "run " << run;
        }
    }
}

// Each game's points are steps of both points achievements, which the service adds up: five
// games of 600 points are 30% of 10,000 and 12% of 25,000, and a single game of 10,000 unlocks
// only the first.
TEST_F(GamesServiceTest, ThePointsOfEveryGameAddUpInBothAchievements) {
    struct Case {
        std::vector<int> games;
        double tenThousand;
        double twentyFiveThousand;
    };
    for (const Case& c : {Case{{600, 600, 600, 600, 600}, 30.0, 12.0}, Case{{10000}, 100.0, 40.0}, Case{{0}, 0.0, 0.0}}) {
        std::filesystem::remove(dir.File("games-service.json"));
        SignedIn();
        for (const int points : c.games) {
            GooglePlayGamesManager::AchievementPointsInMultipleGames(points);
            Settle();
        }
        EXPECT_EQ(Progress(GPGSIds::achievement_10000_points_in_all_games), c.tenThousand) << c.games.size();
        EXPECT_EQ(Progress(GPGSIds::achievement_25000_points_in_all_games), c.twentyFiveThousand) << c.games.size();
    }
}

// A game over while signed out sends no score and says nothing about it; the points reports are
// made anyway, fail, and are logged. Signed in, the score goes to the high-score leaderboard.
TEST_F(GamesServiceTest, AScoreIsPostedOnlyWhenSignedIn) {
    Install(true);
    GooglePlayGamesManager::Initialize();
    Settle();
    ASSERT_FALSE(GooglePlayGamesManager::userLoggedIn);
    engine::Log::Capture log;
    GooglePlayGamesManager::PostScore(250);
    GooglePlayGamesManager::AchievementPointsInMultipleGames(250);
    Settle();
    EXPECT_TRUE(service->Scores(GPGSIds::leaderboard_highscore).empty());
    EXPECT_EQ(log.Count("Failed to add achievement"), 2u);
    EXPECT_EQ(log.Lines().size(), 2u) << "nothing else is logged";
    EXPECT_EQ(Progress(GPGSIds::achievement_10000_points_in_all_games), std::nullopt);

    SignedIn();
    GooglePlayGamesManager::PostScore(250);
    GooglePlayGamesManager::PostScore(1400);
    Settle();
    const auto scores = service->Scores(GPGSIds::leaderboard_highscore);
    ASSERT_EQ(scores.size(), 1u) << "the player's best";
    EXPECT_EQ(scores[0].score, 1400);
}

// Signed in but without usable identifiers, the service refuses each report and each refusal
// has its own line.
TEST_F(GamesServiceTest, RefusedReportsLogTheirOwnLines) {
    SignedIn();
    GPGSIds::leaderboard_highscore.clear();
    GPGSIds::achievement_lvl_5__1900_points.clear();
    GPGSIds::achievement_15_games_in_the_row.clear();
    engine::Log::Capture log;
    GooglePlayGamesManager::PostScore(250);
    GooglePlayGamesManager::AddLevelAchievement(Value::P1900);
    GooglePlayGamesManager::AchievementGamesPlayed(15);
    Settle();
    EXPECT_EQ(log.Count("Failed to post score!"), 1u);
    EXPECT_EQ(log.Count("Failed to add achievement P1900"), 1u);
    EXPECT_EQ(log.Count("Failed to add achievement"), 1u);
}

// A level achievement unlocks its own entry of the table and nothing else; a value outside the
// table reports nothing.
TEST_F(GamesServiceTest, LevelAchievementsUnlockTheirOwnEntry) {
    SignedIn();
    GooglePlayGamesManager::AddLevelAchievement(Value::P300);
    GooglePlayGamesManager::AddLevelAchievement(static_cast<Value>(7));
    GooglePlayGamesManager::AddLevelAchievement(static_cast<Value>(-1));
    Settle();
    EXPECT_EQ(Progress(GPGSIds::achievement_lvl_1__300_points), 100.0);
    for (const std::string* other : {&GPGSIds::achievement_lvl_2__600_points, &GPGSIds::achievement_lvl_7__4500_points}) {
        EXPECT_EQ(Progress(*other), std::nullopt);
    }
    GooglePlayGamesManager::AddLevelAchievement(Value::P4500);
    Settle();
    EXPECT_EQ(Progress(GPGSIds::achievement_lvl_7__4500_points), 100.0);
    EXPECT_EQ(GooglePlayGamesManager::NameOf(Value::P4500), "P4500");
}

// The leaderboard button while signed out starts a sign-in and shows nothing, even once that
// sign-in succeeds; the next press shows the leaderboard screen.
TEST_F(GamesServiceTest, TheLeaderboardButtonSignsInFirst) {
    Install();
    service->InitializeInstance(service->DefaultClientConfiguration());
    service->Activate();
    auto* ui = engine.CreateObject("UI")->AddComponent<velkar::UiController>();
    engine.Step(1.0f / 60.0f);
    ASSERT_FALSE(service->SignedIn());

    ui->ShowLeaderboard();
    EXPECT_FALSE(engine::Overlays::AnyShown());
    Settle();
    EXPECT_TRUE(service->SignedIn()) << "the press started a sign-in";
    EXPECT_TRUE(GooglePlayGamesManager::userLoggedIn);
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(engine::Overlays::AnyShown()) << "a sign-in does not open the screen by itself";

    ui->ShowLeaderboard();
    ASSERT_NE(engine::Overlays::Top(), nullptr);
    EXPECT_EQ(engine::Overlays::Top()->Name(), "leaderboard");
}

// Identifiers of the service's form (18 characters, the first 16 shared) are taken whatever they
// spell; a set whose prefixes differ is refused whole, naming the key and never an identifier.
TEST_F(GamesServiceTest, IdentifiersComeFromTheSettingsInTheServiceForm) {
    const std::string shipped = engine::AppPaths::AssetsDir() + "/settings.json";
    const std::vector<std::string> names = {
        "achievement_lvl_1__300_points",         "achievement_lvl_2__600_points",   "achievement_lvl_3__1000_points",
        "achievement_lvl_4__1400_points",        "achievement_lvl_5__1900_points",  "achievement_lvl_6__2500_points",
        "achievement_lvl_7__4500_points",        "achievement_5_games_in_the_row",  "achievement_15_games_in_the_row",
        "achievement_30_games_in_the_row",       "achievement_10000_points_in_all_games",
        "achievement_25000_points_in_all_games", "leaderboard_highscore"};
    const std::string prefix = "CgkIq7Xw2pUXEAIQ";
    const std::string endings = "ABCDEFGHIJKLM";
    auto write = [&](const std::string& oddOne) {
        nlohmann::json ids = nlohmann::json::object();
        for (std::size_t i = 0; i < names.size(); ++i) ids[names[i]] = prefix + "A" + endings[i];
        if (!oddOne.empty()) ids[names[4]] = oddOne;
        std::ofstream(dir.File("user.json")) << nlohmann::json{{"values", {{"gamesService", {{"ids", ids}}}}}}.dump();
        ASSERT_TRUE(engine::Settings::Load(shipped, dir.File("user.json")));
    };

    write("");
    engine::Log::Capture log;
    EXPECT_TRUE(GPGSIds::Load());
    EXPECT_EQ(GPGSIds::achievement_lvl_1__300_points, prefix + "AA");
    EXPECT_EQ(GPGSIds::leaderboard_highscore, prefix + "AM");

    write("CgkIq7Xw2pUXEAIRAE");
    EXPECT_FALSE(GPGSIds::Load());
    EXPECT_TRUE(GPGSIds::leaderboard_highscore.empty());
    EXPECT_TRUE(GPGSIds::achievement_lvl_1__300_points.empty());
    EXPECT_TRUE(log.ContainsPart("gamesService.ids.achievement_lvl_5__1900_points"));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(prefix), std::string::npos) << line.text;

    ASSERT_TRUE(engine::Settings::Load(shipped, {}));
}

// In the main scene the fifth run started unlocks its achievement, and a lost run's score reaches
// the leaderboard and both points achievements when the game-over panel comes.
TEST(GamesServiceInPlay, RunsAndScoresOfTheMainSceneReachTheService) {
    velkar::testing::FreshInstall install;
    GooglePlayGamesManager::ResetForNewProcess();
    engine::sdk::LocalGamesServiceConfig config;
    config.stateFile = (install.Dir() / "games-service.json").string();
    config.appId = "000000000001";
    config.signInDelay = 0ms;
    config.reportDelay = 0ms;
    config.incrementalSteps = engine::sdk::LocalGamesServiceConfig::IncrementalStepsFromSettings();
    velkar::testing::TutorialDone();
    velkar::testing::GameScene scene(velkar::MainSceneOptions{false, {}});
    engine::sdk::LocalGamesService service(config);
    scene.Frames(1);
    const auto settle = [&] {
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        scene.Frames(1);
    };
    GooglePlayGamesManager::Initialize();
    settle();
    ASSERT_TRUE(GooglePlayGamesManager::userLoggedIn);

    velkar::MainManager& manager = scene.Manager();
    for (int run = 1; run <= 5; ++run) {
        if (run > 1) manager.ResetGame(false, false, true);
        manager.StartGame();
        settle();
        EXPECT_EQ(service.Progress(GPGSIds::achievement_5_games_in_the_row),
                  run == 5 ? std::optional<double>(100.0) : std::nullopt) << "run " << run;
    }

    // The ball stops where it is, so the score stays what its speed makes it.
    velkar::Player* ball = velkar::MainManager::player.get();
    ball->SetEnabled(false);
    ball->Speed(3.25f);
    ASSERT_EQ(manager.Score(), 250);
    manager.EndGame(3.25f);
    scene.Frames(60 * 3 / 2 + 2);
    ASSERT_EQ(manager.State(), velkar::MainManager::RunState::GameOver);
    settle();
    const auto scores = service.Scores(GPGSIds::leaderboard_highscore);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].score, 250);
    EXPECT_EQ(service.Progress(GPGSIds::achievement_10000_points_in_all_games), 2.5);
    EXPECT_EQ(service.Progress(GPGSIds::achievement_25000_points_in_all_games), 1.0);
    GooglePlayGamesManager::ResetForNewProcess();
}
