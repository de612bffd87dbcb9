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
#include <cmath>

namespace engine::sdk {
namespace {

constexpr std::string_view FormatName = "velkar-games-service";
constexpr int FormatVersion = 1;
constexpr std::size_t MaxNameCharacters = 24;

using Json = nlohmann::json;

LocalGamesService* installed = nullptr;

bool IsPlayerName(std::string_view name) {
    std::size_t characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
        if ((byte & 0xC0) != 0x80) ++characters;
    }
    return characters >= 1 && characters <= MaxNameCharacters;
}

// The file's achievements and leaderboards, or the reason it is not one of ours.
struct Parsed {
    std::map<std::string, double, std::less<>> progress;
    std::map<std::string, std::vector<LeaderboardEntry>, std::less<>> leaderboards;
    std::string damage;  // empty when the file is good
    bool newer = false;  // written by a newer game: good, but not ours to rewrite
};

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
    if (*version > FormatVersion) {
        parsed.newer = true;
        return parsed;
    }
    const Json none = Json::object();
    const Json* achievements = JsonFile::Field(root, "achievements");
    const Json* leaderboards = JsonFile::Field(root, "leaderboards");
    if (!achievements) achievements = &none;
    if (!leaderboards) leaderboards = &none;
    if (!achievements->is_object() || !leaderboards->is_object()) {
        parsed.damage = "its \"achievements\" or \"leaderboards\" section is not an object";
        return parsed;
    }
    for (const auto& [id, percent] : achievements->items()) {
        const std::optional<double> value = JsonFile::AsNumber(&percent);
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
        std::stable_sort(board.begin(), board.end(),
                         [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
        if (board.size() > LocalGamesService::MaxEntries) board.resize(LocalGamesService::MaxEntries);
    }
    return parsed;
}

} // namespace

LocalGamesServiceConfig LocalGamesServiceConfig::FromSettings() {
    LocalGamesServiceConfig config;
    config.stateFile = AppPaths::DataDir() + "/games-service.json";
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
    return config;
}

LocalGamesService::LocalGamesService(LocalGamesServiceConfig config, Engine* clock)
    : config_(std::move(config)), worker_(std::make_unique<LocalWorker>("Games service", clock)) {
    Load();
    if (installed) Log::Warning("Games service installed twice; the newer one serves");
    installed = this;
}

LocalGamesService::~LocalGamesService() {
    worker_->Stop();
    if (const auto shown = shown_.lock()) Overlays::Close(shown.get());
    if (installed == this) installed = nullptr;
}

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
        if (const std::string aside = KeepDamagedFileAside(config_.stateFile); !aside.empty()) {
            Log::Error("The damaged file is kept as " + aside);
        } else {
            saveAllowed_ = false;
        }
        return;
    }
    progress_ = std::move(parsed.progress);
    leaderboards_ = std::move(parsed.leaderboards);
}

void LocalGamesService::SaveLocked() {
    if (config_.stateFile.empty() || !saveAllowed_) return;
    Json achievements = Json::object();
    for (const auto& [id, percent] : progress_) achievements[id] = percent;
    Json leaderboards = Json::object();
    for (const auto& [id, board] : leaderboards_) {
        Json entries = Json::array();
        for (const LeaderboardEntry& entry : board) entries.push_back({{"player", entry.player}, {"score", entry.score}});
        leaderboards[id] = std::move(entries);
    }
    const Json root = {{"format", FormatName},
                       {"version", FormatVersion},
                       {"achievements", std::move(achievements)},
                       {"leaderboards", std::move(leaderboards)}};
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

void LocalGamesService::Authenticate(Completion notice) {
    const bool active = activated_.load(std::memory_order_acquire);
    if (!active) Log::Error("Games service: sign-in asked for before the service was activated");
    const bool succeeds = active && !config_.signInFails;
    worker_->After(config_.signInDelay, [this, succeeds, notice = std::move(notice)] {
        signedIn_.store(succeeds, std::memory_order_release);
        if (notice) notice(succeeds);
    });
}

void LocalGamesService::ReportProgress(std::string_view achievementId, double percent, Completion notice) {
    const bool accepted = SignedIn() && !achievementId.empty() && percent >= 0.0;
    worker_->After(config_.reportDelay, [this, accepted, id = std::string(achievementId), percent,
                                          notice = std::move(notice)] {
        if (accepted) {
            std::lock_guard lock(mutex_);
            // Progress only grows; a smaller report leaves what was reached.
            double& kept = progress_.try_emplace(id, 0.0).first->second;
            kept = std::max(kept, std::min(percent, 100.0));
            SaveLocked();
        }
        if (notice) notice(accepted);
    });
}

void LocalGamesService::ReportScore(int64_t score, std::string_view leaderboardId, Completion notice) {
    const bool accepted = SignedIn() && !leaderboardId.empty();
    worker_->After(config_.reportDelay, [this, accepted, score, id = std::string(leaderboardId),
                                          notice = std::move(notice)] {
        if (accepted) {
            std::lock_guard lock(mutex_);
            std::vector<LeaderboardEntry>& board = leaderboards_[id];
            // After every equal score, so the earlier of two equal scores keeps the better rank.
            const auto at = std::upper_bound(board.begin(), board.end(), score,
                                             [](int64_t s, const LeaderboardEntry& e) { return s > e.score; });
            board.insert(at, {config_.playerName, score});
            if (board.size() > MaxEntries) board.resize(MaxEntries);
            SaveLocked();
        }
        if (notice) notice(accepted);
    });
}

void LocalGamesService::ShowLeaderboardUI() {
    if (!SignedIn()) {
        Log::Warning("Games service: the leaderboard screen needs a signed-in player");
        return;
    }
    if (!shown_.expired()) return;
    std::vector<LeaderboardOverlay::Board> boards;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, entries] : leaderboards_) boards.push_back({entries});
    }
    auto overlay = std::make_shared<LeaderboardOverlay>(config_.playerName, std::move(boards), [] {
        if (Engine* engine = Engine::CurrentOrNull()) engine->NotifyPause(false, Engine::PauseSource::Overlay);
    });
    shown_ = overlay;
    Overlays::Show(std::move(overlay));
    if (Engine* engine = Engine::CurrentOrNull()) engine->NotifyPause(true, Engine::PauseSource::Overlay);
}

bool LocalGamesService::WaitForWorkers(std::chrono::milliseconds limit) { return worker_->WaitIdle(limit); }

std::optional<double> LocalGamesService::Progress(std::string_view achievementId) const {
    std::lock_guard lock(mutex_);
    const auto found = progress_.find(achievementId);
    if (found == progress_.end()) return std::nullopt;
    return found->second;
}

std::vector<LeaderboardEntry> LocalGamesService::Scores(std::string_view leaderboardId) const {
    std::lock_guard lock(mutex_);
    const auto found = leaderboards_.find(leaderboardId);
    return found == leaderboards_.end() ? std::vector<LeaderboardEntry>{} : found->second;
}

GamesServiceSdk* GamesService() { return installed; }

} // namespace engine::sdk
