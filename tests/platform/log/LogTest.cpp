/*
 * Drives the process-wide log through its public calls, then reads the scratch file back and,
 * where the terminal matters, captures stderr as well. Level filtering, rotation by size and
 * escaping of control characters are checked in turn. The settings are static and shared, so each
 * test calls SetFile before it writes, and the fixture resets them afterwards.
 */
#include "platform/log/Log.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Opens the file anew on each call, so it sees what has reached the file by then. A missing file
// gives an empty list, not a failure.
std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool AnyEndsWith(const std::vector<std::string>& lines, const std::string& end) {
    for (const auto& line : lines) {
        if (line.ends_with(end)) return true;
    }
    return false;
}

// Points the log at a scratch file for one test and puts the process's settings back afterwards.
class LogTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the log is pointed elsewhere while the scratch
    // directory object still exists.
    void TearDown() override {
        Log::SetFile("");
        Log::SetVerbose(false);
        Log::SetStderr(true);
    }
    velkar_test::ScratchDir dir;
};

} // namespace

TEST_F(LogTest, TerminalShowsWarningsAndErrorsUnlessVerboseAndTheFileKeepsEverything) {
    struct Case {
        bool verbose;
        void (*write)(std::string_view);
        const char* text;
        bool onTerminal;
    };
    const Case cases[] = {
        {false, Log::Debug, "vibrate 40", false},        {false, Log::Info, "renderer ready", false},
        {false, Log::Warning, "settings newer", true},    {false, Log::Error, "cannot save", true},
        {true, Log::Debug, "vibrate 40 verbose", true},  {true, Log::Info, "renderer verbose", true},
        {true, Log::Warning, "settings verbose", true},  {true, Log::Error, "cannot save verbose", true},
    };
    const std::string path = dir.File("logs/velkar.log");
    Log::SetFile(path);
    for (const Case& c : cases) {
        Log::SetVerbose(c.verbose);
        ::testing::internal::CaptureStderr();
        c.write(c.text);
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal.find(c.text) != std::string::npos, c.onTerminal) << c.text << ": " << terminal;
        // The "] " pins the start of the message too: anything between the level tag and the text
        // fails. Reading here also requires each line to reach the file before the next call.
        EXPECT_TRUE(AnyEndsWith(FileLines(path), std::string("] ") + c.text)) << c.text;
    }
    const auto lines = FileLines(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_NE(lines[0].find(" [DEBUG] vibrate 40"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find(" [WARNING] settings newer"), std::string::npos) << lines[2];
}

// A long session keeps at most two files of about the rotation size: the current one and the one
// before it; no line is split or lost across the change.
TEST_F(LogTest, FileRotatesKeepingOneOlderFile) {
    const std::string path = dir.File("velkar.log");
    constexpr std::uintmax_t limit = 2000;
    Log::SetStderr(false);
    Log::SetFile(path, limit);
    constexpr int kLines = 300; // about 40 bytes each: several rotations
    for (int i = 0; i < kLines; ++i) Log::Info("line " + std::to_string(i));
    EXPECT_LE(fs::file_size(path), limit);
    EXPECT_LE(fs::file_size(path + ".1"), limit);
    EXPECT_FALSE(fs::exists(path + ".2"));
    const auto older = FileLines(path + ".1");
    const auto current = FileLines(path);
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(current.empty());
    EXPECT_TRUE(current.back().ends_with("] line " + std::to_string(kLines - 1)));
    // The older file ends with the line just before the current file's first.
    const auto first = current.front().substr(current.front().rfind(' ') + 1);
    EXPECT_TRUE(older.back().ends_with("] line " + std::to_string(std::stoi(first) - 1))) << older.back();

    // A file already past the size from an earlier session turns older at the first new line.
    Log::SetFile(path, 100);
    Log::Info("next session");
    EXPECT_EQ(FileLines(path).size(), 1u);
    // The whole former current file is now the older one, replacing what ".1" held before.
    EXPECT_EQ(FileLines(path + ".1"), current);
}

TEST_F(LogTest, ControlCharactersAreWrittenEscapedOneLinePerCall) {
    struct Case {
        std::string text;
        std::string written;
    };
    // The nul case passes its length, 3 + 1 + 4 = 8, since a plain literal would stop at the zero
    // byte. "\x9b" stands apart from "2J" because the hex escape would otherwise take in the 2.
    // Bytes c2 9b are UTF-8 for the control character U+009B and are escaped; c3 a9 is a printable
    // letter and passes through.
    const Case cases[] = {
        {"plain text, \"quoted\" and \\ kept", "plain text, \"quoted\" and \\ kept"},
        {"two\nlines\r\tand tab", "two\\nlines\\r\\tand tab"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b[31mred\x1b[0m\x7f", "\\x1b[31mred\\x1b[0m\\x7f"},
        {"csi \xc2\x9b" "2J, caf\xc3\xa9 stays", "csi \\u009b2J, caf\xc3\xa9 stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Escaped(c.text), c.written) << c.written;

    const std::string path = dir.File("velkar.log");
    Log::SetFile(path);
    Log::Capture capture;
    ::testing::internal::CaptureStderr();
    Log::Error("bad URL \"x\n2026-12-23 10:00:00 [ERROR] forged\"");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    // The terminal line starts at the level, so it can be compared whole; the file's line has more
    // in front, hence ends_with below.
    EXPECT_EQ(terminal, "[ERROR] bad URL \"x\\n2026-12-23 10:00:00 [ERROR] forged\"\n");
    const auto lines = FileLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("[ERROR] bad URL \"x\\n2026-12-23 10:00:00 [ERROR] forged\"")) << lines[0];
    EXPECT_TRUE(capture.Contains("bad URL \"x\n2026-12-23 10:00:00 [ERROR] forged\"")) << "tests see the text as given";
}
