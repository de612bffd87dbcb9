#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine::Log {

enum class Level { Info, Error };

struct Line {
    Level level;
    std::string text;
};

// The development log: information and error lines, to stderr and to a log file. Safe to call
// from any thread. Nothing secret (keys, identifiers) is ever passed here.
void Info(std::string_view text);
void Error(std::string_view text);

// Appends every line to this file from now on (its folder is created); empty path: no file.
void SetFile(const std::string& path);
void SetStderr(bool enabled);

// Collects every line written while it exists, so tests can check the exact texts.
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
};

} // namespace engine::Log
