/*
 * Passes each line, under one mutex, to the capture buffers, stderr and the log file. The level
 * functions go through Write, which locks and decides whether stderr shows the line; Emit gives
 * captures the raw text and the other two the escaped one; ToFile opens, rotates and writes the
 * file. Notices of failure and recovery go back through Emit with the file switched off, so a
 * broken file cannot cause endless recursion.
 */
#include "platform/log/Log.h"

#include "platform/files/WritableFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

namespace engine::Log {
namespace {

struct Sinks {
    std::mutex mutex;
    bool toStderr = true;
    bool verbose = false;
    std::string path;
    Files::WritableFile file;
    std::uintmax_t rotateBytes = DefaultRotateBytes;
    // Since the file last failed, until a line is written to it again.
    bool failing = false;
    std::uintmax_t linesLost = 0;
    // Points at the line vectors inside CaptureStore, so it must be rebuilt whenever that store
    // grows or shrinks.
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

// UTF-8 writes U+0080 to U+009F as C2 followed by 80 to 9F: C2 85 is a control character, while C2
// A0 is a no-break space and passes. The size check keeps a text ending in C2 from being read past
// its end.
bool IsC1Lead(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

bool NeedsEscape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || IsC1Lead(text, i)) return true;
    }
    return false;
}

// Expects the mutex held. It is not recursive, so notices raised while a line is being written
// must come here and not go through Write.
void Emit(Sinks& s, Level level, std::string_view text, bool toStderr, bool toFile);

// The file cannot hold the line, so it says so once where it still can, until a line gets through.
void Failing(Sinks& s, const std::string& reason) {
    // Counted before the early return, so the line that failed first is in the total.
    ++s.linesLost;
    if (s.failing) return;
    s.failing = true;
    Emit(s, Level::Error, "The log file " + s.path + " cannot be written: " + reason + "; its lines are lost until it can",
         s.toStderr, false);
}

std::string FileLine(Level level, std::string_view escaped) {
    return Stamp() + " [" + Tag(level) + "] " + std::string(escaped) + '\n';
}

// A new file is opened at the next line, whatever took the old one away (a full disk, a rename).
void ToFile(Sinks& s, const std::string& line) {
    if (!s.file.IsOpen()) {
        const std::string reason = s.file.Open(s.path, Files::WritableFile::Mode::Append);
        if (!reason.empty()) return Failing(s, reason);
    }
    // With a limit of 100, a file of 90 bytes takes a line of 10 but is rotated before one of 11.
    // An empty file is not rotated, so a line longer than the limit still gets written.
    if (s.file.Size() > 0 && s.file.Size() + line.size() > s.rotateBytes) {
        // The current file becomes the older one, replacing what was there, and a new one starts.
        s.file.Close();
        std::error_code ec;
        std::filesystem::rename(s.path, s.path + ".1", ec);
        const std::string reason = s.file.Open(s.path, Files::WritableFile::Mode::Truncate);
        if (!reason.empty()) return Failing(s, reason);
    }
    std::string cleared;
    if (s.failing) {
        cleared = "The log file " + s.path + " is written again; " + std::to_string(s.linesLost) +
                  (s.linesLost == 1 ? " line was" : " lines were") + " lost";
    }
    // The recovery notice and the line go out in one write, notice first; the failing state is
    // cleared only once that has succeeded.
    const std::string reason = s.file.Write(cleared.empty() ? line : FileLine(Level::Info, Escaped(cleared)) + line);
    if (!reason.empty()) {
        s.file.Close();
        return Failing(s, reason);
    }
    if (!cleared.empty()) {
        s.failing = false;
        s.linesLost = 0;
        Emit(s, Level::Info, cleared, s.toStderr, false);
    }
}

void Emit(Sinks& s, Level level, std::string_view text, bool toStderr, bool toFile) {
    for (auto* capture : s.captures) capture->push_back(Line{level, std::string(text)});
    toFile = toFile && !s.path.empty();
    if (!toStderr && !toFile) return;
    // Declared outside the if because text may view it until the function ends.
    std::string escaped;
    if (NeedsEscape(text)) {
        escaped = Escaped(text);
        text = escaped;
    }
    if (toStderr) std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(text.size()), text.data());
    if (toFile) ToFile(s, FileLine(level, text));
}

void Write(Level level, std::string_view text) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    // Level and verbosity limit stderr only. The comparison relies on the enum running from Debug
    // up to Error.
    Emit(s, level, text, s.toStderr && (s.verbose || level >= Level::Warning), true);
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
    s.file.Close();
    s.path = path;
    s.rotateBytes = rotateBytes;
    s.failing = false;
    s.linesLost = 0;
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Opened now, so that a file the game cannot keep its log in is reported at start-up.
    const std::string reason = s.file.Open(s.path, Files::WritableFile::Mode::Append);
    if (!reason.empty()) {
        Failing(s, reason);
        // Failing counted one, but this early open had no line to lose.
        s.linesLost = 0;
    }
}

void SetVerbose(bool verbose) {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}

// Byte 1B becomes \x1b, one hex digit for each half of the byte. A backslash passes unchanged, so
// the result cannot be turned back with certainty.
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

std::string Excerpt(std::string_view text, std::size_t shownBytes) {
    if (text.size() <= shownBytes) return std::string(text);
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a first
    // byte. For "abcéd" (6 bytes) and a limit of 4, byte 4 is the second half of é: the cut goes
    // to 3 and the result is "abc... (6 bytes)".
    std::size_t cut = shownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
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
    // Growing the store may move its vectors, so every pointer is taken afresh; a stale one would
    // have Emit write into freed memory.
    s.captures.clear();
    for (auto& entry : store) s.captures.push_back(&entry.second);
}

Capture::~Capture() {
    Sinks& s = State();
    std::lock_guard lock(s.mutex);
    auto& store = CaptureStore();
    std::erase_if(store, [this](const auto& e) { return e.first == this; });
    // Erasing shifts the later entries, so the remaining captures' pointers are renewed before the
    // lock is released.
    s.captures.clear();
    for (auto& entry : store) s.captures.push_back(&entry.second);
}

std::vector<Line> Capture::Lines() const {
    std::lock_guard lock(State().mutex);
    // The lines are copied under the lock, so Count and ContainsPart can search them while other
    // threads go on logging.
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

std::vector<Line> Capture::Take() {
    std::lock_guard lock(State().mutex);
    std::vector<Line> taken;
    if (auto* b = Buffer(this)) taken.swap(*b);
    return taken;
}

} // namespace engine::Log
