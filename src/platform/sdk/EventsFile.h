#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace engine::sdk {

// Where the local stand-ins of the event SDKs deliver: one JSON line per event,
//   {"time":"2027-01-05T09:00:00.000Z","service":"analytics","name":"game_started","parameters":{}}
// appended and flushed as it is written, so nothing is lost when the game stops. Past `rotateBytes`
// the file is renamed to its name plus ".1" (replacing the older one) and a new one is started, so
// a long-played game keeps a bounded record. Any thread.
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
    std::uintmax_t size_ = 0;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

} // namespace engine::sdk
