/*
 * Appends events as JSON lines to a file that is opened by the first event and moved aside once it
 * reaches a size limit. Append builds the whole line before it takes the lock, so the mutex covers
 * just the shared handle, size and failure flag. Rotation leaves the handle null, and the next
 * event then opens a fresh file through the same branch that served the first one.
 */
#include "platform/sdk/EventsFile.h"

#include "platform/log/Log.h"
#include "platform/runtime/Clock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine::sdk {

EventsFile::EventsFile(std::string path, std::uintmax_t rotateBytes)
    : path_(std::move(path)), rotateBytes_(rotateBytes) {}

EventsFile::~EventsFile() {
    if (file_) std::fclose(file_);
}

void EventsFile::Append(std::string_view service, std::string_view name, const nlohmann::json& parameters) {
    if (path_.empty()) return;
    // The ordered variant keeps the keys in the order written here; plain nlohmann::json would
    // sort them.
    nlohmann::ordered_json record{{"time", Clock::FormatUtc(Clock::Now())},
                          {"service", service},
                          {"name", name},
                          {"parameters", parameters}};
    // Names come from the game's own texts, but a stray byte must not cost the whole line.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // A failed open is remembered, so the error is logged once and later events are dropped
    // without another try.
    if (!file_ && !failed_) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        file_ = std::fopen(path_.c_str(), "a");
        // Bytes left by an earlier run count towards the limit too.
        const std::uintmax_t size = std::filesystem::file_size(path_, ec);
        size_ = ec ? 0 : size;
        if (!file_) {
            failed_ = true;
            Log::Error("Could not open the events file " + path_ + ": " + std::strerror(errno) +
                       "; events are not kept");
        }
    }
    if (!file_) return;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
        Log::Error("Could not write to the events file " + path_ + ": " + std::strerror(errno));
    }
    size_ += line.size();
    if (size_ >= rotateBytes_) {
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".1", ec);
        if (ec) Log::Error("Could not rotate the events file " + path_ + ": " + ec.message());
    }
}

} // namespace engine::sdk
