/*
 * Resolves paths relative to the asset root and hands the files to the capped reader or the JSON
 * reader. ReadText and ReadJson both go through FullPath, which checks the path first and then
 * joins it to a copy of the root taken under the mutex. The reading itself happens after the lock
 * is released, so a SetRoot meanwhile affects later reads, not the one under way.
 */
#include "platform/device/AssetFiles.h"

#include "platform/device/AppPaths.h"
#include "platform/files/CappedFile.h"
#include "platform/log/Log.h"

#include <filesystem>
#include <mutex>

namespace engine::Assets {
namespace {

struct RootState {
    std::mutex mutex;
    // Looked up once, on the first use of State(); a SetRoot that comes first triggers it too and
    // then overwrites the result.
    std::string dir = AppPaths::AssetsDir();
};

RootState& State() {
    static RootState state;
    return state;
}

bool StaysInsideRoot(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() ||
        relative.has_root_directory()) {
        return false;
    }
    // Compares whole path components: "maps/..x" passes, while "maps/../a.json" is refused even
    // though it would end up inside the root.
    for (const auto& part : relative) {
        if (part == "..") return false;
    }
    return true;
}

} // namespace

void SetRoot(std::string dir) {
    RootState& s = State();
    std::lock_guard lock(s.mutex);
    s.dir = std::move(dir);
}

std::string Root() {
    RootState& s = State();
    std::lock_guard lock(s.mutex);
    return s.dir;
}

namespace {

// The file's full path, or nullopt after an error line when relativePath leaves the root.
std::optional<std::filesystem::path> FullPath(const std::string& relativePath) {
    const std::filesystem::path relative(relativePath);
    if (!StaysInsideRoot(relative)) {
        Log::Error("Asset path refused (must stay inside the asset folder): \"" + relativePath + "\"");
        return std::nullopt;
    }
    const std::string root = Root();
    // With an empty root the join below would give a path relative to the current folder.
    if (root.empty()) {
        Log::Error("The game's data folder was not found; \"" + relativePath + "\" cannot be read");
        return std::nullopt;
    }
    return std::filesystem::path(root) / relative;
}

} // namespace

std::optional<std::string> ReadText(const std::string& relativePath, std::size_t maxBytes) {
    const auto full = FullPath(relativePath);
    if (!full) return std::nullopt;
    Files::CappedRead read = Files::ReadCapped(full->string(), maxBytes);
    switch (read.state) {
    case Files::CappedRead::State::Good: return std::move(read.bytes);
    case Files::CappedRead::State::Missing: Log::Error("Asset file not found: " + full->string()); break;
    case Files::CappedRead::State::Unreadable:
    case Files::CappedRead::State::TooLarge:
        Log::Error("Asset file could not be read: " + full->string() + " (" + read.reason + ")");
        break;
    }
    return std::nullopt;
}

JsonFile::JsonRead ReadJson(const std::string& relativePath, const JsonFile::Limits& limits) {
    const auto full = FullPath(relativePath);
    if (!full) {
        JsonFile::JsonRead refused;
        refused.state = JsonFile::JsonRead::State::Unreadable;
        refused.reason = "its path leaves the asset folder";
        return refused;
    }
    return JsonFile::Read(full->string(), limits);
}

} // namespace engine::Assets
