#include "platform/log/Log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace engine::Log {
namespace {

struct Sinks {
    std::mutex mutex;
    bool toStderr = true;
    std::ofstream file;
    std::vector<std::vector<Line>*> captures;
};

Sinks& State() {
    static Sinks sinks;
    return sinks;
}

std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void Write(Level level, std::string_view text) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    for (auto* capture : s.captures) capture->push_back(Line{level, std::string(text)});
    const char* tag = level == Level::Error ? "ERROR" : "INFO";
    if (s.toStderr) {
        std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << Stamp() << " [" << tag << "] " << text << '\n';
        s.file.flush();
    }
}

// Captures are registered by address; the vector lives with the capture object.
std::vector<std::pair<const Capture*, std::vector<Line>>>& CaptureStore() {
    static std::vector<std::pair<const Capture*, std::vector<Line>>> store;
    return store;
}

} // namespace

void Info(std::string_view text) { Write(Level::Info, text); }
void Error(std::string_view text) { Write(Level::Error, text); }

void SetFile(const std::string& path) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    s.file.open(path, std::ios::app);
}

void SetStderr(bool enabled) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

namespace {
std::vector<Line>* Buffer(const Capture* c) {
    for (auto& [owner, lines] : CaptureStore()) {
        if (owner == c) return &lines;
    }
    return nullptr;
}
} // namespace

Capture::Capture() {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    auto& store = CaptureStore();
    store.reserve(store.size() + 1);
    store.emplace_back(this, std::vector<Line>{});
    s.captures.clear();
    for (auto& entry : store) s.captures.push_back(&entry.second);
}

Capture::~Capture() {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    auto& store = CaptureStore();
    std::erase_if(store, [this](const auto& e) { return e.first == this; });
    s.captures.clear();
    for (auto& entry : store) s.captures.push_back(&entry.second);
}

std::vector<Line> Capture::Lines() const {
    std::lock_guard lock(State().mutex);
    const auto* b = Buffer(this);
    return b ? *b : std::vector<Line>{};
}

bool Capture::Contains(std::string_view text) const { return Count(text) > 0; }

bool Capture::ContainsPart(std::string_view part) const {
    for (const Line& line : Lines()) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

std::size_t Capture::Count(std::string_view text) const {
    const auto lines = Lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [text](const Line& l) { return l.text == text; }));
}

void Capture::Clear() {
    std::lock_guard lock(State().mutex);
    if (auto* b = Buffer(this)) b->clear();
}

} // namespace engine::Log
