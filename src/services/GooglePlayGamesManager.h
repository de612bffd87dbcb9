#pragma once
#include <cstdint>
#include <string_view>

namespace velkar {

// The games service: activated and signed in at start-up, achievements for the number of runs of
// a launch and for points scored, each run's score on the high-score leaderboard, and the
// service's leaderboard screen on request. Every report is fire-and-forget: a failure the service
// answers with is only logged. Main thread.
class GooglePlayGamesManager {
public:
    enum class AchievementsValue : int32_t { P300 = 0, P600 = 1, P1000 = 2, P1400 = 3, P1900 = 4, P2500 = 5, P4500 = 6 };

    // The outcome of the latest sign-in. The notice is applied on the main thread, in a frame after
    // the service answered, so the main thread alone reads and writes it.
    static bool userLoggedIn;

    // Reads the identifiers, makes and activates the service's platform instance, then LogUser.
    static void Initialize();
    static void LogUser();
    static void AddLevelAchievement(AchievementsValue value);
    // Unlocks the achievement of the 5th, 15th or 30th run of a launch.
    static void AchievementGamesPlayed(int gamesPlayed);
    // Adds a game's points to both points-in-all-games achievements, which the service sums.
    static void AchievementPointsInMultipleGames(int points);
    // Sent only when signed in; otherwise nothing is sent and nothing logged.
    static void PostScore(int score);
    // Opens the leaderboard screen when signed in, else starts a sign-in and shows nothing.
    static void ShowLeaderboard();

    // The name the log gives a level achievement ("P1900"); empty outside the enumeration.
    static std::string_view NameOf(AchievementsValue value);
    // A fresh process's state, for tests that start the service more than once.
    static void ResetForNewProcess();
};

} // namespace velkar
