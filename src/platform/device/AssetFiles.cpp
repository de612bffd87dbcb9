#include "platform/device/AssetFiles.h"

#include "platform/log/Log.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine::Assets {
namespace {

struct RootState {
    std::mutex mutex;
    std::string dir = VELKAR_SOURCE_ASSETS;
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

std::optional<std::string> ReadText(const std::string& relativePath) {
    const std::filesystem::path relative(relativePath);
    if (!StaysInsideRoot(relative)) {
        Log::Error("Asset path refused (must stay inside the asset folder): \"" + relativePath + "\"");
        return std::nullopt;
    }
    const std::filesystem::path full = std::filesystem::path(Root()) / relative;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
        Log::Error("Asset file not found: " + full.string());
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        Log::Error("Asset file could not be read: " + full.string());
        return std::nullopt;
    }
    return text.str();
}

} // namespace engine::Assets
