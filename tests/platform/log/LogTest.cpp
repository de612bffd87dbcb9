#include "platform/log/Log.h"

#include "platform/prefs/ScratchDir.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;
using velkar_test::Occurrences;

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

// A log that cannot be opened at all says so on the terminal, once, with the file and the reason,
// however many lines are lost after it.
TEST_F(LogTest, AFileThatCannotBeOpenedIsReportedOnceOnTheTerminal) {
    velkar_test::WriteBytes(dir.File("state"), "a file where the folder should be");
    fs::create_directories(dir.File("folder/velkar.log"));
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.File("state/velkar.log"), "it cannot be opened (Not a directory)"},
        {dir.File("folder/velkar.log"), "it is not a regular file"},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        Log::SetFile(c.path);
        for (int i = 0; i < 3; ++i) Log::Info("line " + std::to_string(i));
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(terminal, "[ERROR] The log file " + c.path + " cannot be written: " + c.reason +
                                "; its lines are lost until it can\n");
    }
}

// The disk fills: the failure is said once, not per line, no line is left torn in the file, and
// once there is room the log goes on and says how many lines it lost.
TEST_F(LogTest, AFullDiskIsReportedOnceAndTheFileGoesOnWhenThereIsRoom) {
    const std::string path = dir.File("velkar.log");
    // An earlier session's lines, so that the limit stays above what the terminal's capture holds.
    std::string earlier;
    while (earlier.size() < 8000) earlier += "2027-01-04 10:00:00 [INFO] an earlier session\n";
    velkar_test::WriteBytes(path, earlier);
    Log::SetFile(path);
    Log::Info("before the disk filled");
    const std::uintmax_t size = fs::file_size(path);
    ::testing::internal::CaptureStderr();
    {
        velkar_test::FileSizeLimit full(size + 100);
        for (int i = 0; i < 20; ++i) Log::Info("line " + std::to_string(i) + " of a long session");
        EXPECT_EQ(Occurrences(::testing::internal::GetCapturedStderr(),
                              "[ERROR] The log file " + path + " cannot be written: writing it failed (File too large)"),
                  1u);
        ::testing::internal::CaptureStderr();
    }
    Log::Info("after the disk had room");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    auto lines = FileLines(path);
    const std::string earlierLine = earlier.substr(0, earlier.find('\n'));
    lines.erase(lines.begin(), lines.begin() + std::count(lines.begin(), lines.end(), earlierLine));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(lines.front().ends_with("[INFO] before the disk filled"));
    EXPECT_TRUE(lines[1].ends_with("[INFO] line 0 of a long session")) << lines[1];
    const std::size_t kept = lines.size() - 3;
    for (std::size_t i = 1; i <= kept; ++i) {
        EXPECT_TRUE(lines[i].ends_with("] line " + std::to_string(i - 1) + " of a long session")) << lines[i];
    }
    const std::string cleared = "The log file " + path + " is written again; " + std::to_string(20 - kept) + " lines were lost";
    EXPECT_TRUE(lines[lines.size() - 2].ends_with("[INFO] " + cleared)) << lines[lines.size() - 2];
    EXPECT_TRUE(lines.back().ends_with("[INFO] after the disk had room"));
    EXPECT_EQ(terminal, "[INFO] " + cleared + "\n");
}
