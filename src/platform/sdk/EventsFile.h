#pragma once
#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace engine::sdk {

// Where the local stand-ins of the event SDKs deliver: one JSON line per event,
//   {"time":"2027-01-05T09:00:00.000Z","service":"analytics","name":"game_started","parameters":{}}
// appended and flushed as it is written, so nothing is lost when the game stops. Any thread.
class EventsFile {
public:
    // An empty path keeps the events nowhere.
    explicit EventsFile(std::string path);
    ~EventsFile();
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    void Append(std::string_view service, std::string_view name, const nlohmann::json& parameters = nlohmann::json::object());
    const std::string& Path() const { return path_; }

private:
    std::mutex mutex_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace engine::sdk
