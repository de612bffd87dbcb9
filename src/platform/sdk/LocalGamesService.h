#pragma once
#include "platform/sdk/GamesServiceSdk.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::sdk {

class LocalWorker;
class LeaderboardOverlay;

// How the desktop stand-in of the games service behaves.
struct LocalGamesServiceConfig {
    std::string stateFile;  // empty: the profile's progress and scores are kept in memory only
    std::string appId;      // the game's identifier on the service; without one it cannot activate
    std::string playerName = "Player";
    std::chrono::milliseconds signInDelay{400};
    bool signInFails = false;
    std::chrono::milliseconds reportDelay{50};
    // The incremental achievements by identifier, each with the steps that unlock it.
    std::map<std::string, int64_t, std::less<>> incrementalSteps;

    // From the settings ("gamesService.appId", "gamesService.playerName", "gamesService.signInDelayMs",
    // "gamesService.signInFails", "gamesService.reportDelayMs" and the incremental achievements),
    // state in DataDir()/games-service.json.
    static LocalGamesServiceConfig FromSettings();
    // "gamesService.incrementalAchievements": entries "NAME=STEPS", each achievement's identifier
    // being "gamesService.ids.NAME"; an entry that breaks this is logged and left out.
    static std::map<std::string, int64_t, std::less<>> IncrementalStepsFromSettings();
};

// One line of a leaderboard, best first: a player's best score.
struct LeaderboardEntry {
    std::string player;
    int64_t score = 0;
};

// The games service of a desktop player, installed as the current one while this object lives: a
// local profile that signs in after a delay (or fails to, when told to), the progress of each
// achievement in percent (an incremental one's from the sum of its steps), and leaderboards of each
// player's best score (a file that lists a player more than once is read so), all kept in one file
// written atomically after each change. A damaged file is logged and kept aside, never overwritten; one
// that cannot be read at all is left alone and nothing is saved over it. Notices come from a
// thread of its own, which the destructor stops and joins (a pending notice is then dropped), so it
// must go before whatever those notices post to. Given a `clock`, the delays are counted in that
// engine's real time and answered at the first frame past them (LocalWorker).
class LocalGamesService final : public GamesServiceSdk {
public:
    // Scores kept per leaderboard; lower ones fall off.
    static constexpr std::size_t MaxEntries = 100;

    explicit LocalGamesService(LocalGamesServiceConfig config, Engine* clock = nullptr);
    ~LocalGamesService() override;
    LocalGamesService(const LocalGamesService&) = delete;
    LocalGamesService& operator=(const LocalGamesService&) = delete;

    GamesClientConfiguration DefaultClientConfiguration() const override { return {}; }
    void InitializeInstance(const GamesClientConfiguration& configuration) override;
    void Activate() override;
    void Authenticate(Completion notice) override;
    void ReportProgress(std::string_view achievementId, double percent, Completion notice) override;
    void IncrementAchievement(std::string_view achievementId, int64_t steps, Completion notice) override;
    void ReportScore(int64_t score, std::string_view leaderboardId, Completion notice) override;
    // Shows the leaderboard overlay and pauses the application beneath it until it is closed, as
    // the service's own screen does on a phone. Nothing when it is up already.
    void ShowLeaderboardUI() override;

    const LocalGamesServiceConfig& Config() const { return config_; }
    bool SignedIn() const { return signedIn_.load(std::memory_order_acquire); }
    // Waits at most `limit` for every notice asked for so far; false when some are still due.
    bool WaitForWorkers(std::chrono::milliseconds limit);
    // Progress kept for an achievement; nullopt when none was ever reported.
    std::optional<double> Progress(std::string_view achievementId) const;
    // Steps summed for an incremental achievement; 0 when none were added.
    int64_t Steps(std::string_view achievementId) const;
    std::vector<LeaderboardEntry> Scores(std::string_view leaderboardId) const;

private:
    void Load();
    void SaveLocked();

    LocalGamesServiceConfig config_;
    std::unique_ptr<LocalWorker> worker_;
    mutable std::mutex mutex_;
    std::map<std::string, double, std::less<>> progress_;
    std::map<std::string, int64_t, std::less<>> steps_;
    std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> leaderboards_;
    bool saveAllowed_ = true;
    bool saveFailing_ = false;
    std::atomic<bool> instanceMade_{false};
    std::atomic<bool> activated_{false};
    std::atomic<bool> signedIn_{false};
    std::weak_ptr<LeaderboardOverlay> shown_;
};

// The installed games service; null while none is.
GamesServiceSdk* GamesService();

} // namespace engine::sdk
