#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::Log {

enum class Level { Debug, Info, Warning, Error };

struct Line {
    Level level;
    std::string text;
};

// The development log. Every line goes to the log file; the terminal (stderr) shows warnings and
// errors only, or every line when verbose. Control characters in the text are written escaped, so
// one call is always one line. Safe to call from any thread. Nothing secret (keys, identifiers)
// is ever passed here.
void Debug(std::string_view text);
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

// Size past which the file is renamed to its name plus ".1" (replacing the older one) and a new
// one is started.
inline constexpr std::uintmax_t DefaultRotateBytes = 4u << 20;

// Appends every line to this file from now on (its folder is created); empty path: no file.
void SetFile(const std::string& path, std::uintmax_t rotateBytes = DefaultRotateBytes);
void SetStderr(bool enabled);
void SetVerbose(bool verbose);

// The text as the file and the terminal get it: control characters (C0, DEL and C1) as \n, \r,
// \t or \xHH / \u00HH.
std::string Escaped(std::string_view text);

// A long text as a log line may quote it: its first `shownBytes` bytes (never cutting a character)
// and its length when it is longer; a shorter text whole.
std::string Excerpt(std::string_view text, std::size_t shownBytes = 80);

// Collects every line written while it exists, with its text as given, so tests can check the
// exact texts.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> Lines() const;
    bool Contains(std::string_view text) const;        // a line equal to text
    bool ContainsPart(std::string_view part) const;    // a line containing part
    std::size_t Count(std::string_view text) const;
    void Clear();
    // The lines collected so far, which it then forgets; none is lost to a line written meanwhile.
    std::vector<Line> Take();
};

} // namespace engine::Log
