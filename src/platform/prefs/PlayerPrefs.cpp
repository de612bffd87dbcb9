#include "platform/prefs/PlayerPrefs.h"

#include "platform/device/Toast.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/Utf8.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/UnreadableFiles.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/PlatformTexts.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace engine::PlayerPrefs {
namespace {

struct Store {
    std::string path;
    PrefsEntries entries;
    PrefsKept kept;
    bool dirty = false;
    double lastSaveAt = -std::numeric_limits<double>::infinity();
    // After a failed save the store waits for the next change, pause or quit before it tries again,
    // so a full disk costs one attempt per save point rather than one per frame.
    bool waitForChange = false;
    std::string lastFailure; // empty while saves succeed
    bool playerTold = false;
    // A suspended game runs no frames; what changes meanwhile (a purchase delivered while the
    // store sheet is up) is saved as it is made, within the same interval.
    bool suspended = false;
    // Open found the file or its copy from an earlier run, even a damaged one.
    bool foundEarlierFile = false;
    // The file or its copy is there but cannot be read: whatever it holds is still the player's,
    // and a save would replace it (a rename needs no access to the file itself).
    bool saveRefused = false;
    // Only the copy cannot be read: the file is saved, the copy left as it is.
    bool backupUntouchable = false;
};

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double (*secondsNow)() = SteadySeconds;

Store& TheStore() {
    static Store store;
    return store;
}

std::string BackupPath(const std::string& path) { return path + ".bak"; }

void LogNotes(const std::string& path, const PrefsFileRead& read) {
    for (const std::string& note : read.notes) Log::Error("Preferences file " + path + ": " + note);
}

// `report` is Log::Warning when the last good copy makes up for the damage, else Log::Error.
void ReportDamage(const std::string& path, const PrefsFileRead& read, void (*report)(std::string_view) = Log::Error) {
    report("Preferences file " + path + " is damaged (" + read.reason + ")");
    if (const std::string aside = KeepDamagedFileAside(path); !aside.empty()) report("The damaged file is kept as " + aside);
}

void RefuseSaving(Store& store, const std::string& path, const PrefsFileRead& read) {
    store.saveRefused = true;
    UnreadableFiles::Report("Preferences file", path, read.reason, "progress made meanwhile is not saved");
}

// The main file is missing, damaged or unreadable: fall back on the last good copy.
void Recover(Store& store, const PrefsFileRead& main) {
    const std::string backup = BackupPath(store.path);
    const PrefsFileRead copy = ReadPrefsFile(backup);
    if (copy.state != PrefsFileRead::State::Missing) store.foundEarlierFile = true;
    if (main.state == PrefsFileRead::State::Unreadable) {
        RefuseSaving(store, store.path, main);
    } else if (main.state == PrefsFileRead::State::Damaged) {
        // Nothing of the player's is lost when the copy is good: a warning, not an error.
        ReportDamage(store.path, main, copy.state == PrefsFileRead::State::Good ? Log::Warning : Log::Error);
    }
    if (copy.state == PrefsFileRead::State::Good) {
        if (main.state == PrefsFileRead::State::Missing) {
            Log::Warning("Preferences file " + store.path + " is missing; using the last good copy " + backup);
        } else {
            Log::Warning("Preferences restored from the last good copy " + backup);
        }
        LogNotes(backup, copy);
        store.entries = copy.entries;
        store.kept = copy.kept;
        if (!store.saveRefused) Save();
        return;
    }
    if (copy.state == PrefsFileRead::State::Unreadable && UnreadableFiles::StandsThere(backup)) {
        RefuseSaving(store, backup, copy);
        Log::Error("The game starts from the default preferences");
        return;
    }
    if (main.state == PrefsFileRead::State::Missing && copy.state == PrefsFileRead::State::Missing) return;
    if (copy.state == PrefsFileRead::State::Missing) {
        Log::Error("There is no last good copy of the preferences (" + backup + "); starting from the defaults");
    } else {
        ReportDamage(backup, copy);
        Log::Error("The last good copy of the preferences is lost too; starting from the defaults");
    }
}

void SaveIfChanged() {
    Store& store = TheStore();
    if (store.path.empty()) return;
    std::error_code ec;
    if (store.dirty || !std::filesystem::exists(store.path, ec)) Save();
}

// Saves a change soon after it is made, from the frame, so that a crash or a power cut loses at
// most the last fraction of a second.
void SaveIfDue() {
    const Store& store = TheStore();
    if (store.path.empty() || !store.dirty || store.waitForChange) return;
    if (secondsNow() - store.lastSaveAt < SaveInterval) return;
    Save();
}

class SaveSoon final : public FrameSystem {
public:
    void AfterUpdate() override { SaveIfDue(); }
};

// A process killed mid-save leaves its temporary file; with the folder's lock held no other
// process is saving, so any such file is a leftover.
void RemoveLeftovers(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    const std::string backup = name + ".bak";
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (IsLeftoverTemporary(entry, name) || IsLeftoverTemporary(entry, backup)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

template <class T>
const T* Find(std::string_view key) {
    const Store& store = TheStore();
    const auto it = store.entries.find(key);
    return it == store.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

void Put(std::string_view key, PrefsValue value) {
    Store& store = TheStore();
    bool changed = false;
    // Setting a key replaces whatever the file held under it that could not be read.
    for (auto* section : {&store.kept.ints, &store.kept.strings}) {
        if (const auto it = section->find(key); it != section->end()) {
            section->erase(it);
            changed = true;
        }
    }
    const auto it = store.entries.find(key);
    if (it == store.entries.end()) {
        store.entries.emplace(std::string(key), std::move(value));
        changed = true;
    } else if (it->second != value) {
        it->second = std::move(value);
        changed = true;
    }
    if (!changed) return;
    store.dirty = true;
    store.waitForChange = false;
    if (store.suspended) SaveIfDue();
}

void SaveFailed(Store& store, const std::string& failure) {
    if (failure != store.lastFailure) Log::Error("Could not save the preferences to " + store.path + ": " + failure);
    store.lastFailure = failure;
    store.waitForChange = true;
    if (!store.playerTold) {
        Toast::Show(PlatformTexts::Get(PlatformText::CannotSave), 1);
        store.playerTold = true;
    }
}

} // namespace

void Open(const std::string& filePath) {
    Close();
    Store& store = TheStore();
    store.path = filePath;
    RemoveLeftovers(filePath);
    PrefsFileRead main = ReadPrefsFile(filePath);
    // Nothing there to keep: saving finds out whether the path can hold a file.
    if (main.state == PrefsFileRead::State::Unreadable && !UnreadableFiles::StandsThere(filePath)) {
        main.state = PrefsFileRead::State::Missing;
    }
    store.foundEarlierFile = main.state != PrefsFileRead::State::Missing;
    if (main.state == PrefsFileRead::State::Good) {
        LogNotes(filePath, main);
        store.entries = main.entries;
        store.kept = main.kept;
        const std::string backup = BackupPath(filePath);
        if (const PrefsFileRead copy = ReadPrefsFile(backup); copy.state == PrefsFileRead::State::Unreadable && UnreadableFiles::StandsThere(backup)) {
            store.backupUntouchable = true;
            Log::Error("The last good copy of the preferences " + backup + " cannot be read (" + copy.reason +
                       "); it is left as it is, and the preferences are saved without a copy");
        }
        return;
    }
    Recover(store, main);
}

void AttachTo(Engine& engine) {
    static SaveSoon saveSoon;
    engine.AddSystem(&saveSoon);
    engine.AddPauseListener([](bool paused) {
        if (paused) SaveIfChanged();
        TheStore().suspended = paused;
    });
    engine.AddQuitListener([] { SaveIfChanged(); });
}

void Close() {
    TheStore() = Store{};
}

int32_t GetInt(std::string_view key, int32_t defaultValue) {
    const int32_t* value = Find<int32_t>(key);
    return value ? *value : defaultValue;
}

void SetInt(std::string_view key, int32_t value) { Put(key, value); }

std::string GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void SetString(std::string_view key, std::string_view value) {
    if (!Utf8::IsValid(value)) {
        Log::Error("Preferences: the string for key \"" + std::string(key) +
                   "\" is not valid UTF-8; its invalid bytes will be saved as U+FFFD");
    }
    Put(key, std::string(value));
}

bool HasKey(std::string_view key) {
    const Store& store = TheStore();
    return store.entries.contains(key) || store.kept.ints.contains(key) || store.kept.strings.contains(key);
}

bool Save() {
    Store& store = TheStore();
    if (store.path.empty()) {
        Log::Error("Preferences cannot be saved: no preferences file is open");
        return false;
    }
    if (store.saveRefused) {
        // Told in the log and on screen when the store was opened; the changes stay in memory.
        store.waitForChange = true;
        return false;
    }
    store.lastSaveAt = secondsNow();
    const std::string text = SerialisePrefs(store.entries, store.kept);
    if (std::string failure = WriteFileAtomically(store.path, text); !failure.empty()) {
        SaveFailed(store, failure);
        return false;
    }
    if (!store.lastFailure.empty()) Log::Info("Preferences saved again to " + store.path);
    store.lastFailure.clear();
    store.playerTold = false;
    store.waitForChange = false;
    store.dirty = false;
    // The copy is written after the main file, so it is never newer than what a reader would load.
    const std::string backup = BackupPath(store.path);
    if (store.backupUntouchable) return true;
    if (std::string failure = WriteFileAtomically(backup, text); !failure.empty()) {
        Log::Error("Could not write the last good copy of the preferences " + backup + ": " + failure);
    }
    return true;
}

const std::string& FilePath() { return TheStore().path; }

bool HasUnsavedChanges() { return TheStore().dirty; }

bool FoundEarlierFile() { return TheStore().foundEarlierFile; }

void SetClock(double (*now)()) { secondsNow = now ? now : SteadySeconds; }

} // namespace engine::PlayerPrefs
