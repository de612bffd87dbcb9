/*
 * Keeps achievement progress, step counts and leaderboards for one local player and saves them as
 * a JSON file, behind the calls of a games-service SDK. Work asked for is decided at the call,
 * then handed to a LocalWorker that changes the data after a set delay and passes the outcome to
 * the caller's notice. InitializeInstance has to come before Activate, and Activate before
 * Authenticate, or the sign-in fails; reports made while signed out are refused. Jobs and readers
 * share the maps under `mutex_`, while the sign-in stages are atomics. The file is read once, at
 * construction, and that read decides whether the session may write to it.
 */
#include "platform/sdk/LocalGamesService.h"

#include "platform/device/AppPaths.h"
#include "platform/files/JsonFields.h"
#include "platform/files/JsonFile.h"
#include "platform/files/DamagedFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LeaderboardOverlay.h"
#include "platform/sdk/LocalWorker.h"
#include "platform/settings/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine::sdk {
namespace {

// Parse compares this text exactly, so changing it makes existing files count as damaged.
constexpr std::string_view FormatName = "velkar-games-service";
// A file with a higher number is neither loaded nor overwritten, so raising this shuts builds with
// the lower number out of newly saved files.
constexpr int FormatVersion = 1;
// The warning in FromSettings spells this limit out as 24; change both together.
constexpr std::size_t MaxNameCharacters = 24;

using Json = nlohmann::json;

LocalGamesService* installed = nullptr;

// Counts UTF-8 characters rather than bytes by skipping continuation bytes, those of the form
// 10xxxxxx. "é" is 0xC3 0xA9: the first byte counts, the second masks to 0x80 and does not, which
// makes one character. Control bytes refuse the name at once, and an empty name fails the lower
// bound.
bool IsPlayerName(std::string_view name) {
    std::size_t characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        if ((byte & 0xC0) != 0x80) ++characters;
    }
    return characters >= 1 && characters <= MaxNameCharacters;
}

// A player's best score only, best first; of two equal scores the earlier keeps the better rank.
void KeepEachPlayersBest(std::vector<LeaderboardEntry>& board) {
    // Stable, so equal scores stay in file order. ReportScore searches the boards by halves and
    // depends on this best-first order.
    std::stable_sort(board.begin(), board.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    std::vector<std::string_view> seen;
    std::erase_if(board, [&](const LeaderboardEntry& entry) {
        if (std::find(seen.begin(), seen.end(), entry.player) != seen.end()) return true;
        seen.push_back(entry.player);
        return false;
    });
    // The board is sorted by now, so the cut takes the lowest scores.
    if (board.size() > LocalGamesService::MaxEntries) board.resize(LocalGamesService::MaxEntries);
}

// The file's achievements and leaderboards, or the reason it is not one of ours.
struct Parsed {
    std::map<std::string, double, std::less<>> progress;
    std::map<std::string, int64_t, std::less<>> steps;
    std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> leaderboards;
    std::string damage;  // empty when the file is good
    bool newer = false;  // written by a newer game: good, but not ours to rewrite
};

// Stops at the first fault and may then return maps that are partly filled, so the caller must
// look at `newer` and `damage` before using them. `newer` is set without `damage`, as such a file
// is not broken.
Parsed Parse(const Json& root) {
    Parsed parsed;
    const std::string* format = JsonFile::TextField(root, "format");
    if (!format || *format != FormatName) {
        parsed.damage = "it is not a games-service file of this game";
        return parsed;
    }
    const std::optional<int64_t> version = JsonFile::IntegerField(root, "version");
    if (!version || *version < 1) {
        parsed.damage = "its format version is missing or not a whole number";
        return parsed;
    }
    // Tested before the sections are looked at, since a later format may lay them out differently
    // and must not be reported as damage.
    if (*version > FormatVersion) {
        parsed.newer = true;
        return parsed;
    }
    // Stands in for a missing section so the loops below simply run zero times. The pointers refer
    // to it, so it has to live as long as they do.
    const Json none = Json::object();
    const Json* achievements = JsonFile::Field(root, "achievements");
    const Json* leaderboards = JsonFile::Field(root, "leaderboards");
    // Written since incremental achievements came; older files have none.
    const Json* steps = JsonFile::Field(root, "steps");
    if (!achievements) achievements = &none;
    if (!leaderboards) leaderboards = &none;
    if (!steps) steps = &none;
    if (!achievements->is_object() || !leaderboards->is_object() || !steps->is_object()) {
        parsed.damage = "its \"achievements\", \"steps\" or \"leaderboards\" section is not an object";
        return parsed;
    }
    for (const auto& [id, count] : steps->items()) {
        const std::optional<int64_t> value = JsonFile::AsInteger(&count);
        if (!value || *value < 0) {
            parsed.damage = "an achievement's steps are not a whole number of at least 0";
            return parsed;
        }
        parsed.steps.emplace(id, *value);
    }
    for (const auto& [id, percent] : achievements->items()) {
        const std::optional<double> value = JsonFile::AsNumber(&percent);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!value || !(*value >= 0.0 && *value <= 100.0)) {
            parsed.damage = "an achievement's progress is not a percentage";
            return parsed;
        }
        parsed.progress.emplace(id, *value);
    }
    for (const auto& [id, entries] : leaderboards->items()) {
        if (!entries.is_array()) {
            parsed.damage = "a leaderboard is not a list";
            return parsed;
        }
        // Creates the board even when its list is empty, so the id is kept and written back at the
        // next save.
        std::vector<LeaderboardEntry>& board = parsed.leaderboards[id];
        for (const Json& entry : entries) {
            const std::string* player = JsonFile::TextField(entry, "player");
            const std::optional<int64_t> score = JsonFile::IntegerField(entry, "score");
            if (!player || !score) {
                parsed.damage = "a leaderboard entry has no player name or no whole score";
                return parsed;
            }
            board.push_back({*player, *score});
        }
        // Files of earlier games list every score a player posted.
        KeepEachPlayersBest(board);
    }
    return parsed;
}

} // namespace

LocalGamesServiceConfig LocalGamesServiceConfig::FromSettings() {
    LocalGamesServiceConfig config;
    config.stateFile = AppPaths::DataDir() + "/games-service.json";
    // Without the setting the identifier stays empty, which Activate later refuses.
    config.appId = Settings::Has("gamesService.appId") ? Settings::GetString("gamesService.appId") : std::string();
    if (Settings::Has("gamesService.playerName")) {
        const std::string name = Settings::GetString("gamesService.playerName");
        if (IsPlayerName(name)) {
            config.playerName = name;
        } else {
            Log::Warning("gamesService.playerName must be 1 to 24 printable characters; the player is called " +
                         config.playerName);
        }
    }
    config.signInDelay = DelaySetting("gamesService.signInDelayMs", config.signInDelay);
    config.reportDelay = DelaySetting("gamesService.reportDelayMs", config.reportDelay);
    if (Settings::Has("gamesService.signInFails")) config.signInFails = Settings::GetBool("gamesService.signInFails");
    config.incrementalSteps = IncrementalStepsFromSettings();
    return config;
}

// Turns entries of the form NAME=STEPS into a map from achievement id to the steps that unlock it.
// The name is looked up under "gamesService.ids.", so the map is keyed by the id that
// IncrementAchievement receives. A bad entry costs only itself; the rest are still read.
std::map<std::string, int64_t, std::less<>> LocalGamesServiceConfig::IncrementalStepsFromSettings() {
    constexpr std::string_view Key = "gamesService.incrementalAchievements";
    std::map<std::string, int64_t, std::less<>> steps;
    if (!Settings::Has(Key)) return steps;
    for (const std::string& entry : Settings::GetStringList(Key)) {
        // Without a "=" this is npos: `name` becomes the whole entry and `digits` stays null,
        // which rejects the entry below.
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        const std::string idKey = "gamesService.ids." + name;
        int64_t count = 0;
        const char* digits = equals == std::string::npos ? nullptr : entry.c_str() + equals + 1;
        const char* end = digits ? entry.c_str() + entry.size() : nullptr;
        // The number must reach the end of the entry, so "FIRST=10" gives 10 and "FIRST=10x" is
        // refused. A number too large for int64_t leaves `count` at 0, so the last test catches
        // that as well.
        const bool counted = digits && digits != end && std::from_chars(digits, end, count).ptr == end && count > 0;
        if (!counted || name.empty() || !Settings::Has(idKey)) {
            Log::Warning(std::string(Key) + ": \"" + entry +
                         "\" is not NAME=STEPS with a known achievement and at least one step; it is left out");
            continue;
        }
        // When two entries lead to the same id, the later one wins.
        steps[Settings::GetString(idKey)] = count;
    }
    return steps;
}

LocalGamesService::LocalGamesService(LocalGamesServiceConfig config, Engine* clock)
    : config_(std::move(config)), worker_(std::make_unique<LocalWorker>("Games service", clock)) {
    Load();
    if (installed) Log::Warning("Games service installed twice; the newer one serves");
    installed = this;
}

LocalGamesService::~LocalGamesService() {
    // Queued jobs hold `this`, so the worker is stopped before the rest is taken down.
    worker_->Stop();
    if (const auto shown = shown_.lock()) Overlays::Close(shown.get());
    // An older service that goes away after a newer one was installed must not uninstall the newer
    // one.
    if (installed == this) installed = nullptr;
}

// Fills the maps from the state file, or leaves them empty and decides whether saving is allowed.
// A missing file is a fresh profile and may be saved; a file that cannot be read or comes from a
// newer game is shielded by clearing `saveAllowed_`. Takes no lock, as the constructor runs it
// before any job is queued.
void LocalGamesService::Load() {
    if (config_.stateFile.empty()) return;
    const JsonFile::JsonRead read = JsonFile::Read(config_.stateFile);
    if (read.state == JsonFile::JsonRead::State::Missing) return;
    if (read.state == JsonFile::JsonRead::State::Unreadable) {
        // Whatever is there may still be the player's; it is left as it is, and so are new scores.
        const std::string instead = "progress and scores of this session are not saved";
        if (UnreadableFiles::StandsThere(config_.stateFile)) {
            UnreadableFiles::Report("Games service file", config_.stateFile, read.reason, instead);
        } else {
            Log::Error("Games service file " + config_.stateFile + " cannot be read (" + read.reason + "); " + instead);
        }
        saveAllowed_ = false;
        return;
    }
    Parsed parsed;
    if (read.Good()) {
        parsed = Parse(read.value);
    } else {
        parsed.damage = read.reason;
    }
    if (parsed.newer) {
        Log::Error("Games service file " + config_.stateFile +
                   " comes from a newer version of the game; it is left as it is and nothing is saved over it");
        saveAllowed_ = false;
        return;
    }
    if (!parsed.damage.empty()) {
        Log::Error("Games service file " + config_.stateFile + " is damaged (" + parsed.damage +
                   "); the profile starts without progress or scores");
        // With the damaged file set aside, its path is free for a fresh save. If that failed,
        // saving is switched off, or the next report would overwrite the only copy.
        if (const std::string aside = KeepDamagedFileAside(config_.stateFile); !aside.empty()) {
            Log::Error("The damaged file is kept as " + aside);
        } else {
            saveAllowed_ = false;
        }
        return;
    }
    // Reached only when the whole file passed, so a damaged file never leaves half its contents in
    // the profile.
    progress_ = std::move(parsed.progress);
    steps_ = std::move(parsed.steps);
    leaderboards_ = std::move(parsed.leaderboards);
}

// The caller must hold `mutex_`, which covers the maps and `saveFailing_`. Writes the entire state
// each time; without a state file, or after Load has forbidden saving, it does nothing and the
// data lives in memory alone.
void LocalGamesService::SaveLocked() {
    if (config_.stateFile.empty() || !saveAllowed_) return;
    Json achievements = Json::object();
    for (const auto& [id, percent] : progress_) achievements[id] = percent;
    Json steps = Json::object();
    for (const auto& [id, count] : steps_) steps[id] = count;
    Json leaderboards = Json::object();
    for (const auto& [id, board] : leaderboards_) {
        Json entries = Json::array();
        for (const LeaderboardEntry& entry : board) entries.push_back({{"player", entry.player}, {"score", entry.score}});
        leaderboards[id] = std::move(entries);
    }
    const Json root = {{"format", FormatName},
                       {"version", FormatVersion},
                       {"achievements", std::move(achievements)},
                       {"steps", std::move(steps)},
                       {"leaderboards", std::move(leaderboards)}};
    // An empty string means success; otherwise it is the reason for the failure.
    const std::string failure = WriteFileAtomically(config_.stateFile, root.dump(2) + "\n");
    if (failure.empty()) {
        if (saveFailing_) Log::Info("Games service file " + config_.stateFile + " is saved again");
        saveFailing_ = false;
    } else if (!saveFailing_) {
        // Once per run of failures: the service still holds everything in memory meanwhile.
        Log::Error("Games service file " + config_.stateFile + " cannot be saved: " + failure);
        saveFailing_ = true;
    }
}

void LocalGamesService::InitializeInstance(const GamesClientConfiguration&) {
    instanceMade_.store(true, std::memory_order_release);
}

void LocalGamesService::Activate() {
    // The acquire pairs with the release store in InitializeInstance, which may run on another
    // thread.
    if (!instanceMade_.load(std::memory_order_acquire)) {
        Log::Error("Games service: activated before its platform instance was made; it stays inactive");
        return;
    }
    if (config_.appId.empty()) {
        // As on a phone, where a game without its identifier in its manifest cannot reach the service.
        Log::Error("Games service: no application identifier is set (gamesService.appId); it stays inactive");
        return;
    }
    activated_.store(true, std::memory_order_release);
}

// The outcome is settled here, not when the delay ends, so activating the service while a sign-in
// is pending does not rescue it. The notice is called on failure too.
void LocalGamesService::Authenticate(Completion notice) {
    const bool active = activated_.load(std::memory_order_acquire);
    if (!active) Log::Error("Games service: sign-in asked for before the service was activated");
    const bool succeeds = active && !config_.signInFails;
    worker_->After(config_.signInDelay, [this, succeeds, notice = std::move(notice)] {
        // Stored before the notice runs, so a notice that goes on to report progress or scores
        // finds the new state.
        signedIn_.store(succeeds, std::memory_order_release);
        if (notice) notice(succeeds);
    });
}

// Acceptance is fixed at the call: signing in during the delay does not help a refused report. NaN
// fails `percent >= 0.0` and is refused like a negative value. The id is copied into the job
// because the caller's view may be gone by the time it runs.
void LocalGamesService::ReportProgress(std::string_view achievementId, double percent, Completion notice) {
    const bool accepted = SignedIn() && !achievementId.empty() && percent >= 0.0;
    worker_->After(config_.reportDelay, [this, accepted, id = std::string(achievementId), percent,
                                          notice = std::move(notice)] {
        if (accepted) {
            std::lock_guard lock(mutex_);
            // Progress only grows; a smaller report leaves what was reached.
            double& kept = progress_.try_emplace(id, 0.0).first->second;
            // With 40 kept, a report of 25 leaves 40 and one of 130 gives 100.
            kept = std::max(kept, std::min(percent, 100.0));
            SaveLocked();
        }
        // The lock ended with the block above, so the notice may call Progress or Steps, which
        // take `mutex_` themselves.
        if (notice) notice(accepted);
    });
}

// Adds steps towards the total set for the achievement and derives the percentage from them. An id
// without a configured total is refused, as are negative steps; zero steps are accepted.
void LocalGamesService::IncrementAchievement(std::string_view achievementId, int64_t steps, Completion notice) {
    const auto total = config_.incrementalSteps.find(achievementId);
    const bool incremental = total != config_.incrementalSteps.end();
    if (!incremental && !achievementId.empty()) {
        Log::Error("Games service: " + std::string(achievementId) + " is not an incremental achievement");
    }
    const bool accepted = SignedIn() && incremental && steps >= 0;
    // The 1 is a mere filler: an achievement without a total is not accepted, so the job does not
    // use it.
    const int64_t unlockAt = incremental ? total->second : 1;
    worker_->After(config_.reportDelay, [this, accepted, id = std::string(achievementId), steps, unlockAt,
                                          notice = std::move(notice)] {
        if (accepted) {
            std::lock_guard lock(mutex_);
            double& percent = progress_.try_emplace(id, 0.0).first->second;
            const auto [kept, first] = steps_.try_emplace(id, 0);
            // A profile from before the steps were kept starts from the progress it had reached.
            if (first) kept->second = static_cast<int64_t>(percent / 100.0 * static_cast<double>(unlockAt));
            // Compares with the steps still missing instead of adding first, so a huge `steps`
            // cannot overflow. With 8 of 10 kept, 5 more exceed the missing 2 and give 10, while 1
            // more gives 9. A loaded count above the total, say 12 of 10, leaves -2 missing and
            // also comes back to 10.
            kept->second = steps > unlockAt - kept->second ? unlockAt : kept->second + steps;
            // The percentage can be ahead of the steps, through the rounding above or a direct
            // ReportProgress, and must not fall back. At 25 percent with 2 of 10 steps, adding
            // none keeps 25 and adding one gives 30.
            percent = std::max(percent, 100.0 * static_cast<double>(kept->second) / static_cast<double>(unlockAt));
            SaveLocked();
        }
        if (notice) notice(accepted);
    });
}

// Places the local player's score on the board, which holds one entry for that player. The notice
// says whether the report was accepted, not whether it changed the board: a lower score, or one
// cut off the end of a full board, still reports true.
void LocalGamesService::ReportScore(int64_t score, std::string_view leaderboardId, Completion notice) {
    const bool accepted = SignedIn() && !leaderboardId.empty();
    worker_->After(config_.reportDelay, [this, accepted, score, id = std::string(leaderboardId),
                                          notice = std::move(notice)] {
        if (accepted) {
            std::lock_guard lock(mutex_);
            std::vector<LeaderboardEntry>& board = leaderboards_[id];
            const auto own = std::find_if(board.begin(), board.end(),
                                          [&](const LeaderboardEntry& e) { return e.player == config_.playerName; });
            // A score no better than the player's best changes nothing.
            if (own == board.end() || own->score < score) {
                // The old entry goes before the search below, because erasing shifts the positions
                // after it.
                if (own != board.end()) board.erase(own);
                // After every equal score, so the earlier of two equal scores keeps the better rank.
                const auto at = std::upper_bound(board.begin(), board.end(), score,
                                                 [](int64_t s, const LeaderboardEntry& e) { return s > e.score; });
                board.insert(at, {config_.playerName, score});
                if (board.size() > MaxEntries) board.resize(MaxEntries);
                SaveLocked();
            }
        }
        if (notice) notice(accepted);
    });
}

void LocalGamesService::ShowLeaderboardUI() {
    if (!SignedIn()) {
        Log::Warning("Games service: the leaderboard screen needs a signed-in player");
        return;
    }
    // The weak pointer expires once the overlay is gone, so a second call while it still exists
    // does nothing and does not pause the engine again.
    if (!shown_.expired()) return;
    std::vector<LeaderboardOverlay::Board> boards;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock, since a report may change the boards while the screen is open.
        // They come in the order of their ids, and the ids themselves are not passed on.
        for (const auto& [id, entries] : leaderboards_) boards.push_back({entries});
    }
    // The closing callback looks the engine up afresh rather than holding a pointer, so it does
    // nothing if no engine is current by then. It undoes the pause made below and must name the
    // same source.
    auto overlay = std::make_shared<LeaderboardOverlay>(config_.playerName, std::move(boards), [] {
        if (Engine* engine = Engine::CurrentOrNull()) engine->NotifyPause(false, Engine::PauseSource::Overlay);
    });
    // Has to come before Show, which is given the pointer by move and leaves `overlay` empty.
    shown_ = overlay;
    Overlays::Show(std::move(overlay));
    if (Engine* engine = Engine::CurrentOrNull()) engine->NotifyPause(true, Engine::PauseSource::Overlay);
}

bool LocalGamesService::WaitForWorkers(std::chrono::milliseconds limit) { return worker_->WaitIdle(limit); }

// Empty for an achievement without any accepted report, which differs from one reported at 0
// percent.
std::optional<double> LocalGamesService::Progress(std::string_view achievementId) const {
    std::lock_guard lock(mutex_);
    const auto found = progress_.find(achievementId);
    if (found == progress_.end()) return std::nullopt;
    return found->second;
}

// Gives 0 both for an unknown id and for an achievement with no steps yet.
int64_t LocalGamesService::Steps(std::string_view achievementId) const {
    std::lock_guard lock(mutex_);
    const auto found = steps_.find(achievementId);
    return found == steps_.end() ? 0 : found->second;
}

// Returns a copy, because a job may change the board as soon as the lock is released.
std::vector<LeaderboardEntry> LocalGamesService::Scores(std::string_view leaderboardId) const {
    std::lock_guard lock(mutex_);
    const auto found = leaderboards_.find(leaderboardId);
    return found == leaderboards_.end() ? std::vector<LeaderboardEntry>{} : found->second;
}

// Null before a service is constructed and after the installed one is destroyed; the caller does
// not own it.
GamesServiceSdk* GamesService() { return installed; }

} // namespace engine::sdk
