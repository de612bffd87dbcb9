/*
 * Passes the callback data of opened reminders from one process to another through small files.
 * Deliver checks the data and writes one file per opening, and Take lists the folder, reads the
 * oldest files and removes them. The two share no memory, only the folder, the suffix and the
 * order of the names.
 */
#include "platform/sdk/NotificationInbox.h"

#include "platform/files/CappedFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/sdk/LocalNotifications.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace engine::sdk::NotificationInbox {
namespace {

namespace fs = std::filesystem;

constexpr const char* Folder = "opened-notifications";
constexpr std::string_view Suffix = ".callback";

} // namespace

std::string Deliver(const std::string& dataDir, std::string_view callback) {
    if (!LocalNotifications::IsAcceptableCallback(callback)) return "the callback data is too long or holds control characters";
    // Tells apart two deliveries of one process at the same clock reading, while the process id
    // does so between processes.
    static std::atomic<unsigned> counter{0};
    // The moment first, so that the names sort in the order of the openings.
    const std::string name = std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" +
                             std::to_string(::getpid()) + "-" + std::to_string(counter++) + std::string(Suffix);
    return WriteFileAtomically((fs::path(dataDir) / Folder / name).string(), callback);
}

std::vector<std::string> Take(const std::string& dataDir) {
    const fs::path folder = fs::path(dataDir) / Folder;
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that is not there yet sets the error code, so the loop is skipped and nothing is
    // taken.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > Suffix.size() && name.ends_with(Suffix)) files.push_back(it->path());
    }
    // A directory is listed in no set order, so the sort must come before the cut: of 20 files the
    // 16 oldest go now and 4 wait.
    std::sort(files.begin(), files.end());
    if (files.size() > MaxPerLook) files.resize(MaxPerLook);
    std::vector<std::string> taken;
    for (const fs::path& file : files) {
        const Files::CappedRead read = Files::ReadCapped(file.string(), LocalNotifications::MaxCallbackBytes);
        if (read.state == Files::CappedRead::State::Good && LocalNotifications::IsAcceptableCallback(read.bytes)) {
            taken.push_back(read.bytes);
        } else if (read.state != Files::CappedRead::State::Missing) {
            Log::Warning("An opened reminder's file " + file.string() + " is refused: " +
                         (read.state == Files::CappedRead::State::Good ? std::string("it holds control characters") : read.reason));
        }
        // Refused files go too, or they would fill places in every later look.
        fs::remove(file, ec);
    }
    return taken;
}

} // namespace engine::sdk::NotificationInbox
