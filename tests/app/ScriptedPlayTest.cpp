// Scripts, recordings and replays played by the game's executable, as a bug report would play them.
#include "app/GameProcess.h"

#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkar_test::GameProcess;
using velkar_test::ReadBytes;
using velkar_test::WriteBytes;
using velkar_test::ScratchDir;

namespace {

struct Outcome {
    int status = -1; // the exit status, -1 when it did not exit by itself
    std::string output;
};

Outcome Play(const std::vector<std::string>& arguments, const std::string& outputFile) {
    GameProcess game(arguments, outputFile);
    Outcome outcome;
    if (!game.Started()) return outcome;
    if (!game.WaitForExit(150s)) {
        ADD_FAILURE() << "the game did not finish: " << game.Output().substr(0, 2000);
        return outcome;
    }
    outcome.output = game.Output();
    if (WIFEXITED(game.Status())) outcome.status = WEXITSTATUS(game.Status());
    return outcome;
}

std::optional<int32_t> StoredInt(const std::string& prefsFile, const char* key) {
    const engine::PrefsFileRead read = engine::ReadPrefsFile(prefsFile);
    if (read.state != engine::PrefsFileRead::State::Good) return std::nullopt;
    const auto it = read.entries.find(key);
    if (it == read.entries.end() || !std::holds_alternative<int32_t>(it->second)) return std::nullopt;
    return std::get<int32_t>(it->second);
}

} // namespace

// Nothing is played and nothing is written when the script cannot be played as written.
TEST(ScriptedPlay, ABadScriptStopsTheGameBeforeTheFirstFrame) {
    ScratchDir dir;
    WriteBytes(dir.File("typo.txt"), "# steer a little\nframes 10\nhold lfet 2\n");
    WriteBytes(dir.File("ok.txt"), "quit\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--script", dir.File("typo.txt")}, dir.File("typo.txt") + ":3: hold left|right SECONDS: expected left|right, found \"lfet\""},
        {{"--replay", dir.File("missing.txt")}, dir.File("missing.txt") + ": cannot read the script"},
        {{"--replay", dir.File("ok.txt")}, dir.File("ok.txt") + ": the recording does not end with its \"recorded FRAMES CHECKSUM\" line"},
        {{"--script", dir.File("ok.txt"), "--record", dir.File("rec.txt")}, "--script, --record and --replay go one at a time"},
        {{"--replay", dir.File("ok.txt"), "--autopilot"}, "--replay plays the recorded inputs alone"},
        {{"--bench", "--record", dir.File("rec.txt")}, "--bench plays a run of its own"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path data = dir.Path() / ("data" + std::to_string(n++));
        std::vector<std::string> arguments{"--headless", "--data-dir", data.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Outcome outcome = Play(arguments, dir.File("out"));
        EXPECT_EQ(outcome.status, 2) << c.message << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_FALSE(fs::exists(data / "data/prefs.json")) << c.message;
    }
}

// The failure is reported, and the game still quits as a player's quit does: the last progress is on
// disk, whatever the coalescing of saves had written before.
TEST(ScriptedPlay, AFailedExpectExitsWithThreeHavingSaved) {
    ScratchDir dir;
    WriteBytes(dir.File("fail.txt"), "seed 4\nautopilot on\nwait 45\nexpect text GemsCountText \"-1\"\nframes 600\n");
    const Outcome outcome = Play({"--headless", "--data-dir", dir.Path().string(), "--script", dir.File("fail.txt")},
                                 dir.File("out"));
    ASSERT_EQ(outcome.status, 3) << outcome.output;
    const std::string message = dir.File("fail.txt") + ":4: expected text \"-1\" on GemsCountText, found \"";
    const std::size_t at = outcome.output.find(message);
    ASSERT_NE(at, std::string::npos) << outcome.output;
    const int gems = std::atoi(outcome.output.c_str() + at + message.size());
    EXPECT_GT(gems, 0) << "the autopilot picked up gems for 45 s";
    EXPECT_EQ(StoredInt(dir.File("data/prefs.json"), "VelkarGemsAmount"), gems);
    EXPECT_NE(ReadBytes(dir.File("state/velkar.log")).find("Script failed: "), std::string::npos);
}

// The autopilot's play is recorded, then replayed with no autopilot on a fresh installation: the
// recording's closing expectations (level, score, gems on screen) hold, and the stored progress is
// the same. A recording whose inputs are taken out goes another way and says so.
TEST(ScriptedPlay, ARecordedPlayReplaysFrameForFrame) {
    ScratchDir dir;
    const std::string recording = dir.File("play.txt");
    const Outcome recorded = Play({"--headless", "--autopilot", "--seed", "11", "--frames", "2600", "--data-dir",
                                   dir.File("first"), "--record", recording},
                                  dir.File("out"));
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    const std::string text = ReadBytes(recording);
    EXPECT_NE(text.find("seed 11\n"), std::string::npos) << text.substr(0, 500);
    EXPECT_NE(text.find("press "), std::string::npos) << "the autopilot's steering is recorded";
    EXPECT_NE(text.find("expect text ScoreText \""), std::string::npos);
    const std::size_t closing = text.rfind("\nquit\nrecorded ");
    ASSERT_NE(closing, std::string::npos) << text.substr(text.size() > 500 ? text.size() - 500 : 0);
    const std::string frames = std::to_string(std::atoll(text.c_str() + closing + 15));

    const Outcome replayed = Play({"--headless", "--data-dir", dir.File("second"), "--replay", recording}, dir.File("out"));
    EXPECT_EQ(replayed.status, 0) << replayed.output;
    for (const char* key : {"CurrentLevel", "VelkarGemsAmount", "VelkarLocalHighscore"}) {
        EXPECT_EQ(StoredInt(dir.File("second/data/prefs.json"), key), StoredInt(dir.File("first/data/prefs.json"), key))
            << key;
    }

    // A replay that stops before the recording's end has not shown that the play went the same way.
    const Outcome stopped = Play({"--headless", "--frames", "900", "--data-dir", dir.File("stopped"), "--replay", recording},
                                 dir.File("out"));
    EXPECT_EQ(stopped.status, 3) << stopped.output;
    EXPECT_NE(stopped.output.find(": expected the recording's " + frames + " frames played to its end, found the play stopped after "),
              std::string::npos)
        << stopped.output;

    // Through the tutorial as recorded, then steered by nobody.
    std::istringstream lines(text);
    std::string line;
    std::string unsteered;
    bool started = false;
    while (std::getline(lines, line)) {
        started = started || line == "click StartButton";
        if (!started || (!line.starts_with("press ") && !line.starts_with("release "))) unsteered += line + "\n";
    }
    ASSERT_TRUE(started) << "the recording starts a run";
    WriteBytes(dir.File("unsteered.txt"), unsteered);
    const Outcome edited = Play({"--headless", "--data-dir", dir.File("third"), "--replay", dir.File("unsteered.txt")},
                                dir.File("out"));
    EXPECT_EQ(edited.status, 2) << edited.output;
    EXPECT_NE(edited.output.find(": the steps above do not match the recording's checksum"), std::string::npos)
        << edited.output;
    EXPECT_FALSE(fs::exists(dir.File("third/data/prefs.json")));

    // The same recording on a saved game other than the one it started from goes another way.
    const Outcome astray = Play({"--headless", "--data-dir", dir.File("first"), "--replay", recording}, dir.File("out"));
    EXPECT_EQ(astray.status, 3) << astray.output;
    EXPECT_NE(astray.output.find(": expected "), std::string::npos) << astray.output;
}
