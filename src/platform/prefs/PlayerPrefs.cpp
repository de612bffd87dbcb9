#include "platform/prefs/PlayerPrefs.h"

#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/runtime/Engine.h"

#include <filesystem>

namespace engine::PlayerPrefs {
namespace {

struct Store {
    std::string path;
    PrefsEntries entries;
    bool dirty = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

std::string BackupPath(const std::string& path) { return path + ".bak"; }
std::string AsidePath(const std::string& path) { return path + ".corrupt"; }

void LogRejections(const std::string& path, const PrefsFileRead& read) {
    for (const std::string& rejection : read.rejections) {
        Log::Error("Preferences file " + path + ": " + rejection);
    }
}

// A damaged file is moved out of the way rather than overwritten, so nothing the player had is
// destroyed by the game and the file can still be looked at.
void SetAside(const std::string& path) {
    std::error_code ec;
    std::filesystem::rename(path, AsidePath(path), ec);
    if (ec) Log::Error("Could not keep the damaged file " + path + " aside: " + ec.message());
}

void ReportDamage(const std::string& path, const PrefsFileRead& read) {
    if (read.state == PrefsFileRead::State::Damaged) {
        Log::Error("Preferences file " + path + " is damaged (" + read.reason + "); kept aside as " + AsidePath(path));
        SetAside(path);
    } else {
        Log::Error("Preferences file " + path + " cannot be read (" + read.reason + ")");
    }
}

// The main file is missing, damaged or unreadable: fall back on the last good copy.
void Recover(Store& store, const PrefsFileRead& main) {
    const std::string backup = BackupPath(store.path);
    const PrefsFileRead copy = ReadPrefsFile(backup);
    if (copy.state == PrefsFileRead::State::Good) {
        if (main.state == PrefsFileRead::State::Missing) {
            Log::Error("Preferences file " + store.path + " is missing; using the last good copy " + backup);
        } else {
            Log::Error("Preferences restored from the last good copy " + backup);
        }
        LogRejections(backup, copy);
        store.entries = copy.entries;
        if (main.state != PrefsFileRead::State::Unreadable) Save();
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

template <class T>
const T* Find(std::string_view key) {
    const Store& store = TheStore();
    const auto it = store.entries.find(key);
    return it == store.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

void Put(std::string_view key, PrefsValue value) {
    Store& store = TheStore();
    const auto it = store.entries.find(key);
    if (it == store.entries.end()) {
        store.entries.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    store.dirty = true;
}

} // namespace

void Open(const std::string& filePath) {
    Close();
    Store& store = TheStore();
    store.path = filePath;
    const PrefsFileRead main = ReadPrefsFile(filePath);
    if (main.state == PrefsFileRead::State::Good) {
        LogRejections(filePath, main);
        store.entries = main.entries;
        return;
    }
    if (main.state != PrefsFileRead::State::Missing) ReportDamage(filePath, main);
    Recover(store, main);
}

void AttachTo(Engine& engine) {
    engine.AddPauseListener([](bool paused) {
        if (paused) SaveIfChanged();
    });
    engine.AddQuitListener([] { SaveIfChanged(); });
}

void Close() {
    Store& store = TheStore();
    store.path.clear();
    store.entries.clear();
    store.dirty = false;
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
    if (!IsValidUtf8(value)) {
        Log::Error("Preferences: the string for key \"" + std::string(key) +
                   "\" is not valid UTF-8; its invalid bytes will be saved as U+FFFD");
    }
    Put(key, std::string(value));
}

bool HasKey(std::string_view key) { return TheStore().entries.contains(key); }

bool Save() {
    Store& store = TheStore();
    if (store.path.empty()) {
        Log::Error("Preferences cannot be saved: no preferences file is open");
        return false;
    }
    const std::string text = SerialisePrefs(store.entries);
    if (std::string failure = WriteFileAtomically(store.path, text); !failure.empty()) {
        Log::Error("Could not save the preferences to " + store.path + ": " + failure);
        return false;
    }
    store.dirty = false;
    // The copy is written after the main file, so it is never newer than what a reader would load.
    const std::string backup = BackupPath(store.path);
    if (std::string failure = WriteFileAtomically(backup, text); !failure.empty()) {
        Log::Error("Could not write the last good copy of the preferences " + backup + ": " + failure);
    }
    return true;
}

const std::string& FilePath() { return TheStore().path; }

bool HasUnsavedChanges() { return TheStore().dirty; }

} // namespace engine::PlayerPrefs
