#include "platform/prefs/UnreadableFiles.h"

#include "platform/log/Log.h"

#include <filesystem>
#include <mutex>

namespace engine::UnreadableFiles {
namespace {

struct Reports {
    std::mutex mutex;
    std::vector<std::string> paths;
    bool told = false;
};

Reports& TheReports() {
    static Reports reports;
    return reports;
}

} // namespace

bool StandsThere(const std::string& path) {
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

void Report(std::string_view what, const std::string& path, std::string_view reason, std::string_view instead) {
    Log::Error(std::string(what) + " " + path + " cannot be read (" + std::string(reason) +
               "); it is left as it is and nothing is saved over it while the game runs; " + std::string(instead));
    Reports& reports = TheReports();
    std::lock_guard lock(reports.mutex);
    reports.paths.push_back(path);
}

bool TakeNotice() {
    Reports& reports = TheReports();
    std::lock_guard lock(reports.mutex);
    if (reports.paths.empty() || reports.told) return false;
    reports.told = true;
    return true;
}

std::vector<std::string> Reported() {
    Reports& reports = TheReports();
    std::lock_guard lock(reports.mutex);
    return reports.paths;
}

void Reset() {
    Reports& reports = TheReports();
    std::lock_guard lock(reports.mutex);
    reports.paths.clear();
    reports.told = false;
}

} // namespace engine::UnreadableFiles
