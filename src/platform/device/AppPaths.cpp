/*
 * Works out where the game's own files go and where its shipped assets are found. The writable
 * folders sit in one shared, mutex-guarded record, filled by Init or else by the first request for
 * a folder. Each request copies its path out under the lock, then creates the folder on disk.
 * Asset lookup uses none of that record: it starts from an environment variable or the
 * executable's location on each call.
 */
#include "platform/device/AppPaths.h"

#include "platform/log/Log.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>
#include <pwd.h>
#include <unistd.h>

namespace engine::AppPaths {
namespace {

namespace fs = std::filesystem;

constexpr const char* GameFolder = "velkar";

struct Folders {
    std::mutex mutex;
    bool initialised = false;
    fs::path data, state, config;
};

Folders& TheFolders() {
    static Folders folders;
    return folders;
}

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    Log::Error("Neither HOME nor the password database names a home folder; using the current folder");
    return ".";
}

// The XDG rules say a relative or empty value is to be ignored.
fs::path XdgBase(const char* variable, const char* fallbackUnderHome) {
    // With XDG_DATA_HOME=/srv/x the data folder becomes /srv/x/velkar; with a relative value such
    // as x it falls back to .local/share/velkar under the home folder.
    if (const char* value = std::getenv(variable); value && *value && fs::path(value).is_absolute()) {
        return fs::path(value);
    }
    return fs::path(HomeDir()) / fallbackUnderHome;
}

// The caller must already hold folders.mutex, since this writes the paths and the flag without
// locking.
void InitLocked(Folders& folders, const std::optional<std::string>& dataDir) {
    if (dataDir) {
        // Made absolute once, so a later change of working directory does not move the folders.
        const fs::path root = fs::absolute(*dataDir);
        folders.data = root / "data";
        folders.state = root / "state";
        folders.config = root / "config";
    } else {
        folders.data = XdgBase("XDG_DATA_HOME", ".local/share") / GameFolder;
        folders.state = XdgBase("XDG_STATE_HOME", ".local/state") / GameFolder;
        folders.config = XdgBase("XDG_CONFIG_HOME", ".config") / GameFolder;
    }
    folders.initialised = true;
}

// The member pointer picks which of the three paths to serve. The path comes back even when
// creating the folder failed, so callers meet that failure when they open a file there.
std::string Ensure(fs::path Folders::*which) {
    Folders& folders = TheFolders();
    fs::path folder;
    {
        // The lock ends with this block, so the disk work below runs on a private copy without
        // holding up other threads.
        std::lock_guard lock(folders.mutex);
        if (!folders.initialised) InitLocked(folders, std::nullopt);
        folder = folders.*which;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) Log::Error("Could not create the folder " + folder.string() + ": " + ec.message());
    return folder.string();
}

fs::path ExecutableDir() { return fs::path(Executable()).parent_path(); }

} // namespace

std::string Executable() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

void Init(std::optional<std::string> dataDir) {
    Folders& folders = TheFolders();
    std::lock_guard lock(folders.mutex);
    InitLocked(folders, dataDir);
}

std::string DataDir() { return Ensure(&Folders::data); }
std::string StateDir() { return Ensure(&Folders::state); }
std::string ConfigDir() { return Ensure(&Folders::config); }

std::vector<std::string> AssetCandidates() {
    std::vector<std::string> candidates;
    if (const char* fromEnv = std::getenv("VELKAR_ASSETS"); fromEnv && *fromEnv) {
        candidates.emplace_back(fromEnv);
        return candidates;
    }
    const fs::path exeDir = ExecutableDir();
    // An empty folder would turn the paths below into ones relative to the working directory.
    if (exeDir.empty()) return candidates;
    candidates.push_back((exeDir / "assets").string());
    // For /usr/bin/velkar this gives /usr/share/velkar.
    candidates.push_back((exeDir.parent_path() / "share" / "velkar").string());
    return candidates;
}

// An empty list gives true; a folder or an unreadable path under one of the names gives false.
bool HoldsFiles(const std::string& dir, std::initializer_list<const char*> relativePaths) {
    std::error_code ec;
    for (const char* relative : relativePaths) {
        if (!fs::is_regular_file(fs::path(dir) / relative, ec)) return false;
    }
    return true;
}

std::string AssetsDir() {
    std::error_code ec;
    for (const std::string& candidate : AssetCandidates()) {
        if (fs::is_regular_file(fs::path(candidate) / "settings.json", ec)) return candidate;
    }
    return {};
}

std::string PrefsFile() { return (fs::path(DataDir()) / "prefs.json").string(); }
std::string LogFile() { return (fs::path(StateDir()) / "velkar.log").string(); }
std::string RemindersFile() { return (fs::path(DataDir()) / "reminders.json").string(); }

} // namespace engine::AppPaths
