#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine::sdk {

// What the games service is told about the client when its platform instance is made. The game
// asks for no options: no saved games, no server codes, no extra scopes.
struct GamesClientConfiguration {
    bool savedGames = false;
    bool serverAuthCode = false;
};

// The games service: a signed-in player, achievements and leaderboards. Every report is answered
// once, later, on a thread of the SDK, with whether it succeeded; nothing is retried.
class GamesServiceSdk {
public:
    using Completion = std::function<void(bool success)>;

    virtual ~GamesServiceSdk() = default;
    // A configuration with no options set.
    virtual GamesClientConfiguration DefaultClientConfiguration() const = 0;
    // Makes the SDK's platform instance with `configuration`; needed before Activate.
    virtual void InitializeInstance(const GamesClientConfiguration& configuration) = 0;
    // Makes the instance the game's games service; needed before a sign-in.
    virtual void Activate() = 0;
    // Signs the local player in; `notice` says whether that worked.
    virtual void Authenticate(Completion notice) = 0;
    // Progress towards an achievement in percent (100 unlocks). Refused, with a failure notice,
    // before a successful sign-in.
    virtual void ReportProgress(std::string_view achievementId, double percent, Completion notice) = 0;
    // Adds `steps` to an incremental achievement: the service keeps the sum and unlocks the
    // achievement when the sum reaches the steps the service defines for it. Refused, with a
    // failure notice, before a successful sign-in and for an achievement that is not incremental.
    virtual void IncrementAchievement(std::string_view achievementId, int64_t steps, Completion notice) = 0;
    // A score for a leaderboard, which keeps each player's best. Refused, with a failure notice,
    // before a successful sign-in.
    virtual void ReportScore(int64_t score, std::string_view leaderboardId, Completion notice) = 0;
    // Opens the SDK's own leaderboard screen over the game. Main thread.
    virtual void ShowLeaderboardUI() = 0;
};

} // namespace engine::sdk
