#include "platform/sdk/EventsFile.h"

#include "platform/log/Log.h"
#include "platform/runtime/Clock.h"

#include <filesystem>

namespace engine::sdk {

EventsFile::EventsFile(std::string path, std::uintmax_t rotateBytes)
    : path_(std::move(path)), rotateBytes_(rotateBytes) {}

EventsFile::~EventsFile() = default;

void EventsFile::Append(std::string_view service, std::string_view name, const nlohmann::json& parameters) {
    if (path_.empty()) return;
    nlohmann::ordered_json record{{"time", Clock::FormatUtc(Clock::Now())},
                          {"service", service},
                          {"name", name},
                          {"parameters", parameters}};
    // Names come from the game's own texts, but a stray byte must not cost the whole line.
    const std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    // A file that failed is opened again for every event, so that the events flow again as soon
    // as the disk has room or the file is back.
    std::string reason;
    if (!file_.IsOpen()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        reason = file_.Open(path_, Files::WritableFile::Mode::Append);
    }
    if (reason.empty()) reason = file_.Write(line);
    if (!reason.empty()) {
        file_.Close();
        ++lost_;
        if (lost_ == 1) Log::Error("The events file " + path_ + " cannot be written: " + reason + "; events are lost until it can");
        return;
    }
    if (lost_ > 0) {
        Log::Info("The events file " + path_ + " is written again; " + std::to_string(lost_) +
                  (lost_ == 1 ? " event was" : " events were") + " lost");
        lost_ = 0;
    }
    if (file_.Size() >= rotateBytes_) {
        file_.Close();
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".1", ec);
        if (ec) Log::Error("Could not rotate the events file " + path_ + ": " + ec.message());
    }
}

} // namespace engine::sdk
