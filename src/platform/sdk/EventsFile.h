#pragma once
#include "platform/files/WritableFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace engine::sdk {

// Where the local stand-ins of the event SDKs deliver: one JSON line per event,
//   {"time":"2027-01-05T09:00:00.000Z","service":"analytics","name":"game_started","parameters":{}}
// appended and flushed as it is written, so nothing is lost when the game stops. Past `rotateBytes`
// the file is renamed to its name plus ".1" (replacing the older one) and a new one is started, so
// a long-played game keeps a bounded record. A file that cannot be written is reported once, and
// again when it can be written again. Any thread.
class EventsFile {
public:
    static constexpr std::uintmax_t DefaultRotateBytes = 4u << 20;

    // An empty path keeps the events nowhere.
    explicit EventsFile(std::string path, std::uintmax_t rotateBytes = DefaultRotateBytes);
    ~EventsFile();
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    void Append(std::string_view service, std::string_view name, const nlohmann::json& parameters = nlohmann::json::object());
    const std::string& Path() const { return path_; }

private:
    std::mutex mutex_;
    std::string path_;
    std::uintmax_t rotateBytes_;
    Files::WritableFile file_;
    // Events that could not be written since the file last failed.
    std::uintmax_t lost_ = 0;
};

} // namespace engine::sdk
