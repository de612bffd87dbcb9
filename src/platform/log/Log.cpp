/*
 * Sends each log line to the live captures, to stderr and to a file that rotates by size. The four
 * level functions all end in Write, which holds the single mutex in the shared Sinks for its whole
 * run, so lines from different threads do not mix and a change of settings waits for the line
 * being written. Captures take the raw text first; escaping and formatting follow only when an
 * output wants the line. The capture buffers live in a separate store under the same mutex, and
 * Sinks holds pointers into it that are rebuilt whenever a capture comes or goes.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <chrono>
#include <cstring>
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
    bool verbose = false;
    std::string path;
    std::ofstream file;
    // Counted up here with each line, so the file system is asked for the size only when a file is
    // opened.
    std::uintmax_t fileBytes = 0;
    std::uintmax_t rotateBytes = DefaultRotateBytes;
    // Points at the vectors inside CaptureStore, so it is valid only until that store grows or
    // shrinks.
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

const char* Tag(Level level) {
    switch (level) {
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warning: return "WARNING";
    case Level::Error: return "ERROR";
    }
    return "INFO";
}

// UTF-8 writes the C1 controls as C2 followed by 80 to 9F. C2 A0, the no-break space, is therefore
// left alone, and the length check keeps a C2 at the very end from reading past the text.
bool IsC1Lead(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// Lets ordinary text go out without being copied.
bool NeedsEscape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || IsC1Lead(text, i)) return true;
    }
    return false;
}

void OpenFile(Sinks& s, std::ios::openmode mode) {
    s.file.open(s.path, mode);
    std::error_code ec;
    // Asked after opening, so truncating gives 0 and appending gives the length already there.
    const auto size = std::filesystem::file_size(s.path, ec);
    s.fileBytes = ec ? 0 : size;
}

// The current file becomes the older one, replacing what was there, and a new one starts.
void Rotate(Sinks& s) {
    s.file.close();
    std::error_code ec;
    std::filesystem::rename(s.path, s.path + ".1", ec);
    OpenFile(s, std::ios::out | std::ios::trunc);
}

void Write(Level level, std::string_view text) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    // Comes before the filters below: a capture gets Debug lines even with stderr quiet and no
    // file open.
    for (auto* capture : s.captures) capture->push_back(Line{level, std::string(text)});
    // Relies on the levels being declared in order of severity.
    const bool toStderr = s.toStderr && (s.verbose || level >= Level::Warning);
    if (!toStderr && !s.file.is_open()) return;
    std::string escaped;
    if (NeedsEscape(text)) {
        // The view now points into escaped, which is why that string is declared outside this
        // block.
        escaped = Escaped(text);
        text = escaped;
    }
    const char* tag = Tag(level);
    if (toStderr) std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
    if (s.file.is_open()) {
        const std::string stamp = Stamp();
        // The 5 is " [", "] " and the newline. A 19-character stamp, INFO and "ready" make 19 + 4
        // + 5 + 5 = 33 bytes.
        const std::uintmax_t bytes = stamp.size() + std::strlen(tag) + text.size() + 5;
        // With a limit of 100, a 33-byte line still fits after 67 bytes but rotates after 80. An
        // empty file is never rotated, so a line longer than the limit is written whole.
        if (s.fileBytes > 0 && s.fileBytes + bytes > s.rotateBytes) Rotate(s);
        s.file << stamp << " [" << tag << "] " << text << '\n';
        s.file.flush();
        s.fileBytes += bytes;
    }
}

// Captures are registered by address; the vector lives with the capture object.
std::vector<std::pair<const Capture*, std::vector<Line>>>& CaptureStore() {
    static std::vector<std::pair<const Capture*, std::vector<Line>>> store;
    return store;
}

} // namespace

void Debug(std::string_view text) { Write(Level::Debug, text); }
void Info(std::string_view text) { Write(Level::Info, text); }
void Warning(std::string_view text) { Write(Level::Warning, text); }
void Error(std::string_view text) { Write(Level::Error, text); }

void SetFile(const std::string& path, std::uintmax_t rotateBytes) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.path = path;
    s.rotateBytes = rotateBytes;
    s.fileBytes = 0;
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    OpenFile(s, std::ios::out | std::ios::app);
}

void SetVerbose(bool verbose) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}

std::string Escaped(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        } else if (IsC1Lead(text, i)) {
            const auto code = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += Hex[code >> 4];
            out += Hex[code & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void SetStderr(bool enabled) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

namespace {
// The caller must hold the mutex, and may use the pointer only while holding it.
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
    // Adding an entry can move the others in memory, so all pointers are collected again.
    s.captures.clear();
    for (auto& entry : store) s.captures.push_back(&entry.second);
}

Capture::~Capture() {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    auto& store = CaptureStore();
    std::erase_if(store, [this](const auto& e) { return e.first == this; });
    // Erasing shifts later entries down, which would leave old pointers on the wrong buffer or
    // past the end.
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
    // Kept in one variable because both iterators must come from the same copy.
    const auto lines = Lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [text](const Line& l) { return l.text == text; }));
}

void Capture::Clear() {
    std::lock_guard lock(State().mutex);
    if (auto* b = Buffer(this)) b->clear();
}

std::vector<Line> Capture::Take() {
    std::lock_guard lock(State().mutex);
    std::vector<Line> taken;
    // The swap reads and empties the buffer under one lock; Lines followed by Clear would leave a
    // gap between them.
    if (auto* b = Buffer(this)) taken.swap(*b);
    return taken;
}

} // namespace engine::Log
