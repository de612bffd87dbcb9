/*
 * Passes the game's achievements, scores and leaderboard requests to the installed games service
 * and handles its answers on the main thread. Initialize loads the identifiers, sets up the
 * service and ends in LogUser, whose answer sets userLoggedIn. PostScore and ShowLeaderboard
 * depend on that flag, while the achievement reports go out without looking at it. Each answer
 * passes through OnMainThread, so the flag and the failure lines are written there and not on the
 * service's threads.
 */
#include "services/GooglePlayGamesManager.h"

#include "services/GPGSIds.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalGamesService.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace velkar {
namespace {

// Indexed by the value of AchievementsValue, so the order must follow the enumeration: P1900 is 4
// and finds the fifth entry.
constexpr std::array<std::string_view, 7> LevelNames = {"P300", "P600", "P1000", "P1400", "P1900", "P2500", "P4500"};

// The service answers on threads of its own; what an answer does happens on the main thread, in
// the order the answers came.
engine::sdk::GamesServiceSdk::Completion OnMainThread(std::function<void(bool)> apply) {
    // Looked up now, on the caller's thread, so the service's thread only has to post to it.
    engine::MainThreadQueue* mainThread = &engine::Engine::Current().MainThread();
    return [mainThread, apply = std::move(apply)](bool success) {
        // The task takes its own copy of apply, because it may run after the completion object is
        // gone.
        mainThread->Post([apply, success] { apply(success); });
    };
}

engine::sdk::GamesServiceSdk::Completion LogOnFailure(std::string failureLine) {
    return OnMainThread([failureLine = std::move(failureLine)](bool success) {
        if (!success) engine::Log::Error(failureLine);
    });
}

// With no service installed nothing is reported and no notice comes, as with an absent service.
void ReportProgress(const std::string& id, double percent, std::string failureLine) {
    if (engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService()) {
        sdk->ReportProgress(id, percent, LogOnFailure(std::move(failureLine)));
    }
}

} // namespace

bool GooglePlayGamesManager::userLoggedIn = false;

void GooglePlayGamesManager::Initialize() {
    engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService();
    if (!sdk) {
        engine::Log::Error("Games service: no SDK installed; the player stays signed out");
        return;
    }
    // The result is not looked at: sign-in uses no identifier, so it goes ahead even when the set
    // stays empty.
    GPGSIds::Load();
    const engine::sdk::GamesClientConfiguration config = sdk->DefaultClientConfiguration();
    sdk->InitializeInstance(config);
    sdk->Activate();
    LogUser();
}

void GooglePlayGamesManager::LogUser() {
    engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService();
    if (!sdk) return;
    sdk->Authenticate(OnMainThread([](bool success) {
        // Written on failure too, so a later attempt that fails clears an earlier success.
        userLoggedIn = success;
        if (!success) engine::Log::Error("Failed to authenticate user!");
    }));
}

void GooglePlayGamesManager::AddLevelAchievement(AchievementsValue value) {
    const std::string* id = nullptr;
    switch (value) {
    case AchievementsValue::P300: id = &GPGSIds::achievement_lvl_1__300_points; break;
    case AchievementsValue::P600: id = &GPGSIds::achievement_lvl_2__600_points; break;
    case AchievementsValue::P1000: id = &GPGSIds::achievement_lvl_3__1000_points; break;
    case AchievementsValue::P1400: id = &GPGSIds::achievement_lvl_4__1400_points; break;
    case AchievementsValue::P1900: id = &GPGSIds::achievement_lvl_5__1900_points; break;
    case AchievementsValue::P2500: id = &GPGSIds::achievement_lvl_6__2500_points; break;
    case AchievementsValue::P4500: id = &GPGSIds::achievement_lvl_7__4500_points; break;
    }
    // Still null for a value outside the enumeration, such as a cast 7; then nothing is sent.
    if (!id) return;
    ReportProgress(*id, 100.0, "Failed to add achievement " + std::string(NameOf(value)));
}

void GooglePlayGamesManager::AchievementGamesPlayed(int gamesPlayed) {
    const std::string* id = nullptr;
    // Exact matches only, so the caller has to pass each count as it is reached: going from 4
    // straight to 6 reports nothing.
    if (gamesPlayed == 5) id = &GPGSIds::achievement_5_games_in_the_row;
    if (gamesPlayed == 15) id = &GPGSIds::achievement_15_games_in_the_row;
    if (gamesPlayed == 30) id = &GPGSIds::achievement_30_games_in_the_row;
    if (id) ReportProgress(*id, 100.0, "Failed to add achievement");
}

void GooglePlayGamesManager::AchievementPointsInMultipleGames(int points) {
    // The service adds up every game's points: a point is a step of each incremental achievement.
    engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService();
    if (!sdk) return;
    for (const std::string* id :
         {&GPGSIds::achievement_10000_points_in_all_games, &GPGSIds::achievement_25000_points_in_all_games}) {
        // A negative total counts as zero steps: 120 adds 120 to both achievements, -5 adds 0.
        sdk->IncrementAchievement(*id, std::max(points, 0), LogOnFailure("Failed to add achievement"));
    }
}

void GooglePlayGamesManager::PostScore(int score) {
    if (!userLoggedIn) return;
    engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService();
    if (!sdk) return;
    sdk->ReportScore(static_cast<int64_t>(score), GPGSIds::leaderboard_highscore, LogOnFailure("Failed to post score!"));
}

void GooglePlayGamesManager::ShowLeaderboard() {
    if (!userLoggedIn) {
        // The screen does not open when this sign-in succeeds; the player has to ask again.
        LogUser();
        return;
    }
    if (engine::sdk::GamesServiceSdk* sdk = engine::sdk::GamesService()) sdk->ShowLeaderboardUI();
}

std::string_view GooglePlayGamesManager::NameOf(AchievementsValue value) {
    // A negative value becomes a very large index here, so the single size check below rejects
    // both ends of the range.
    const auto index = static_cast<std::size_t>(value);
    return index < LevelNames.size() ? LevelNames[index] : std::string_view();
}

void GooglePlayGamesManager::ResetForNewProcess() { userLoggedIn = false; }

} // namespace velkar
