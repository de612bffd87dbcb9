// The game's executable, started as a player or a script would start it.
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Width and height from a PNG's header chunk, which follows the 8-byte signature.
std::pair<unsigned, unsigned> PngSize(const fs::path& file) {
    std::ifstream png(file, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return unsigned{header[at]} << 24 | unsigned{header[at + 1]} << 16 | unsigned{header[at + 2]} << 8 | header[at + 3];
    };
    return {word(16), word(20)};
}

// Runs the game with `arguments` (fixed texts of the tests, no player input) in a fresh data folder.
class CommandLineTest : public ::testing::Test {
protected:
    static constexpr int kRunSeconds = 120;
    static constexpr int kTimedOut = 124; // what timeout(1) exits with
    static constexpr int kKilled = 137;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velkar-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Result Run(const std::string& arguments) const {
        // A game that hangs is stopped and reported instead of holding the test for ever.
        const std::string command = "timeout --kill-after=5 " + std::to_string(kRunSeconds) + " '" +
                                    VELKAR_EXECUTABLE + "' " + arguments + " 2>&1";
        Result result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        const int raw = ::pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (result.status == kTimedOut || result.status == kKilled) {
            ADD_FAILURE() << "velkar " << arguments << " did not finish within " << kRunSeconds << " s";
        }
        return result;
    }
    std::string DataDir() const { return "--data-dir '" + dir.string() + "'"; }

    fs::path dir;
};

} // namespace

TEST_F(CommandLineTest, VersionAndHelp) {
    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("velkar ") + VELKAR_VERSION + "\n");

    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--version", "--data-dir", "--headless", "--frames", "--seed", "--screenshot", "--autopilot",
                             "--window", "--fullscreen", "--no-vsync", "--renderer", "--bench", "--verbose", "--now", "--language"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
}

// Every usage error exits with status 2, as command-line tools do, having written nothing.
TEST_F(CommandLineTest, BadFlagsAndValuesAreRefusedClearly) {
    struct Case {
        std::string arguments;
        const char* message;
    };
    const std::string huge(100000, '9');
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--frames -3", "expected a whole number of frames"},
        {"--frames many", "expected a whole number of frames"},
        {"--frames 1234567890", "expected a whole number of frames"},
        {"--frames " + huge, "expected a whole number of frames"},
        {"--seed x", "--seed"},
        {"--window 12", "expected WIDTHxHEIGHT"},
        {"--window 0x960", "expected WIDTHxHEIGHT"},
        {"--window 540x", "expected WIDTHxHEIGHT"},
        {"--window 540x960x2", "expected WIDTHxHEIGHT"},
        {"--window 540x" + huge, "expected WIDTHxHEIGHT"},
        {"--window 9000x900 --screenshot shot.png", "--window size may be at most 8192x8192"},
        {"--renderer magic", "--renderer"},
        {"--now 2027-01-05", "expected a local date and time"},
        {"--now 2027-02-30T10:00:00", "expected a local date and time"},
        {"--now 2027-01-05T10:00:00Z", "expected a local date and time"},
        {"--now " + huge, "expected a local date and time"},
        {"--language fr", "no such language; the game offers en, de, es, ja, ko, th"},
        {"--language ../en", "no such language"},
        {"--language ''", "no such language"},
        {"stray", "stray"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.substr(0, 40);
        const Result r = Run(c.arguments + " " + DataDir() + " --headless --frames 1");
        EXPECT_EQ(r.status, 2) << shown << ": " << r.output.substr(0, 400);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << shown << ": " << r.output.substr(0, 400);
        EXPECT_TRUE(fs::is_empty(dir)) << shown << ": nothing should be written on a refused start";
    }
}

TEST_F(CommandLineTest, HeadlessRunQuitsCleanlyAndKeepsItsDataInTheDataDir) {
    const fs::path shot = dir / "shot.png";
    const Result r = Run(DataDir() + " --headless --autopilot --seed 4 --frames 600 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(shot), 10000u) << "a whole frame, not a blank";
    EXPECT_EQ(PngSize(shot), std::make_pair(540u, 960u));
    // Preferences were saved on quit, under the data folder.
    bool prefs = false;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename() == "prefs.json") prefs = true;
    }
    EXPECT_TRUE(prefs);

    // A wide window's picture is as wide as the window.
    const fs::path wide = dir / "wide.png";
    ASSERT_EQ(Run(DataDir() + " --headless --frames 2 --window 1280x720 --screenshot '" + wide.string() + "'").status, 0);
    EXPECT_EQ(PngSize(wide), std::make_pair(1280u, 720u));

    // A picture that cannot be written is an error, said once with its reason.
    const std::string missing = (dir / "no-such-folder" / "shot.png").string();
    const Result failed = Run(DataDir() + " --headless --frames 2 --screenshot '" + missing + "'");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_EQ(velkar_test::Occurrences(failed.output, "[ERROR]"), 1u) << failed.output;
    EXPECT_NE(failed.output.find("Screenshot not written (" + missing + "): "), std::string::npos) << failed.output;
}

TEST_F(CommandLineTest, BenchReportsAFlatRun) {
    // Under AddressSanitizer freed memory waits in a quarantine, which would read as growth.
    ::setenv("ASAN_OPTIONS", (std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                              ":quarantine_size_mb=0").c_str(), 1);
    const Result r = Run(DataDir() + " --headless --bench --seed 9 --frames 6000");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* line : {"first frame presented (off-screen)", "frames: 6000", "resident memory:",
                             "threads: ", "flat: objects yes, memory yes, threads yes"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
}

// The terminal gets warnings and errors only; the log file in the data folder gets every line,
// and --verbose shows them all on the terminal too.
TEST_F(CommandLineTest, TerminalShowsEveryLogLineOnlyWhenVerbose) {
    // Past the splash's 3.9 s, so that the main scene has loaded its modules.
    const Result quiet = Run(DataDir() + " --headless --seed 3 --frames 300");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_EQ(quiet.output.find("[INFO]"), std::string::npos) << quiet.output;
    EXPECT_EQ(quiet.output.find("[DEBUG]"), std::string::npos) << quiet.output;
    std::string logText;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename() == "velkar.log") {
            std::ifstream in(entry.path());
            logText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    EXPECT_NE(logText.find("[INFO] Track modules loaded"), std::string::npos) << logText;

    const Result verbose = Run(DataDir() + " --headless --seed 3 --frames 300 --verbose");
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    EXPECT_NE(verbose.output.find("[INFO] Track modules loaded"), std::string::npos) << verbose.output;
}

// The clock of --now carries the next-day event across launches of one installation: not on the
// first day, once on a later one, never again; and no key or raw token reaches the files.
TEST_F(CommandLineTest, NextDayEventFollowsTheClockAcrossLaunches) {
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "settings.json")
        << R"({"values":{"analytics":{"dependencyCheckDelayMs":0},"pushMessaging":{"tokenDelayMs":0}}})";
    const auto readAll = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto count = [](const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    const std::pair<const char*, std::size_t> launches[] = {
        {"2027-01-05T10:00:00", 0}, {"2027-01-05T23:00:00", 0}, {"2027-01-06T08:00:00", 1}, {"2027-01-09T08:00:00", 1}};
    std::string events;
    for (const auto& [now, sent] : launches) {
        const Result r = Run(DataDir() + " --headless --autopilot --seed 4 --frames 6000 --now " + now);
        ASSERT_EQ(r.status, 0) << r.output;
        events = readAll(dir / "state" / "events.jsonl");
        EXPECT_EQ(count(events, "\"next_day_login\""), sent) << now;
    }
    EXPECT_GE(count(events, "\"game_started\""), 4u);
    EXPECT_EQ(count(events, "\"App Open\""), 4u);

    const std::string log = readAll(dir / "state" / "velkar.log");
    EXPECT_EQ(count(log, "Received Registration Token: "), 4u) << log.substr(0, 2000);
    EXPECT_EQ(count(log, " (64 characters)"), 4u);
    std::ifstream shippedFile(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json");
    std::string shipped((std::istreambuf_iterator<char>(shippedFile)), std::istreambuf_iterator<char>());
    for (const char* key : {"\"apiKey\": \"", "\"devKey\": \"", "\"idSalt\": \"", "\"appKey\": \""}) {
        for (auto at = shipped.find(key); at != std::string::npos; at = shipped.find(key, at + 1)) {
            const auto start = at + std::string(key).size();
            const std::string value = shipped.substr(start, shipped.find('"', start) - start);
            EXPECT_EQ(events.find(value), std::string::npos) << key;
            EXPECT_EQ(log.find(value), std::string::npos) << key;
        }
    }
    // A raw token is a long run of hexadecimal digits; the log shows 6 of them.
    for (const std::string& text : {events, log}) {
        std::size_t run = 0, longest = 0;
        for (char c : text) {
            run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 20u);
    }
}
