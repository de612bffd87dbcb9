// Files the game writes as it plays (its log, its events, a recording) that something else stands
// in for, or that the disk cannot hold: the game never waits on them and says what it lost.
#include "app/GameProcess.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkar_test::GameProcess;
using velkar_test::Occurrences;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;

namespace {

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

} // namespace

// A pipe nobody reads used to hold the game in open() for ever, deaf to SIGTERM too; a device
// took a recording and the game said it was recorded.
TEST(UnwritableFiles, APipeOrADeviceInAFilesPlaceIsRefusedAtOnceAndSaidOnce) {
    ScratchDir dir;
    struct Case {
        std::string name;
        std::string planted;  // made a pipe, under the run's folder
        std::string record;   // --record target, under the run's folder unless absolute
        int status;
        std::string said;     // in the game's output, once
        std::string logged;   // in the log file, once
        fs::path root;
        std::unique_ptr<GameProcess> game;
    };
    std::vector<Case> cases;
    cases.push_back({"log", "state/velkar.log", "", 0, "[ERROR] The log file {}state/velkar.log cannot be written: it is not a regular file", "", {}, {}});
    cases.push_back({"events", "state/events.jsonl", "", 0, "",
                     "[ERROR] The events file {}state/events.jsonl cannot be written: it is not a regular file", {}, {}});
    cases.push_back({"recording", "play.txt", "play.txt", 2, "velkar: cannot write the recording to {}play.txt: it is not a regular file", "", {}, {}});
    cases.push_back({"full device", "", "/dev/full", 2, "velkar: cannot write the recording to /dev/full: it is not a regular file", "", {}, {}});
    for (Case& c : cases) {
        c.root = dir.Path() / c.name;
        fs::create_directories(c.root / "state");
        const std::string prefix = c.root.string() + "/";
        for (std::string* text : {&c.said, &c.logged}) {
            if (const auto at = text->find("{}"); at != std::string::npos) text->replace(at, 2, prefix);
        }
        if (!c.planted.empty()) {
            ASSERT_EQ(::mkfifo((c.root / c.planted).c_str(), 0600), 0) << c.name;
        }
        std::vector<std::string> arguments{"--headless", "--frames", "120", "--seed", "4", "--data-dir", c.root.string()};
        if (!c.record.empty()) arguments.insert(arguments.end(), {"--record", c.record.starts_with("/") ? c.record : prefix + c.record});
        c.game = std::make_unique<GameProcess>(arguments, (c.root / "out").string());
        ASSERT_TRUE(c.game->Started()) << c.name;
    }
    for (Case& c : cases) {
        const bool exited = c.game->WaitForExit(60s);
        ASSERT_TRUE(exited) << c.name << ": the game waits on the pipe";
        const std::string output = c.game->Output();
        EXPECT_EQ(ExitStatus(c.game->Status()), c.status) << c.name << "\n" << output;
        if (!c.said.empty()) {
            EXPECT_EQ(Occurrences(output, c.said), 1u) << c.name << "\n" << output;
        }
        if (!c.logged.empty()) {
            const std::string log = ReadBytes((c.root / "state/velkar.log").string());
            EXPECT_EQ(Occurrences(log, c.logged), 1u) << c.name << "\n" << log;
        }
        EXPECT_EQ(output.find("Play recorded"), std::string::npos) << c.name;
        if (!c.planted.empty()) {
            EXPECT_TRUE(fs::is_fifo(c.root / c.planted)) << c.name << ": left as it was";
        }
    }
}

// The disk fills in the middle of a recorded play: the game plays on, and ends saying that the
// recording is not whole, with a status that a script notices. The recording keeps whole lines.
TEST(UnwritableFiles, ARecordingThatTheDiskCannotHoldIsAnError) {
    ScratchDir dir;
    const std::string recording = dir.File("play.txt");
    // 2 KiB (4 KiB where the shell counts in KiB) holds the log, the events and the saves of this
    // play but not its recording, about 4.7 KB; the kernel's signal at the limit is ignored, so the
    // write fails as on a full disk.
    GameProcess game("/bin/sh",
                     {"-c", "trap '' XFSZ; ulimit -f 4; exec \"$@\"", "sh", VELKAR_EXECUTABLE, "--headless", "--autopilot",
                      "--seed", "11", "--frames", "2600", "--data-dir", dir.File("data"), "--record", recording},
                     dir.File("out"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForExit(120s));
    const std::string output = game.Output();
    EXPECT_EQ(ExitStatus(game.Status()), 1) << output;
    EXPECT_EQ(Occurrences(output, "velkar: the recording to " + recording + " is not whole: writing it failed (File too large)\n"), 1u)
        << output;
    EXPECT_EQ(Occurrences(output, "[ERROR] Recording to " + recording + " stopped: writing it failed (File too large)"), 1u) << output;
    EXPECT_EQ(output.find("Play recorded"), std::string::npos) << output;
    const std::string text = ReadBytes(recording);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "no torn line";
    EXPECT_EQ(text.find("quit"), std::string::npos) << "nothing after the failed line";
}

// `velkar --verbose | head` used to end the game at its first line after head had gone, killed by
// SIGPIPE before it could save: now the terminal's writes fail and the game plays on to its quit.
TEST(UnwritableFiles, ATerminalThatGoesAwayEndsNoGameUnsaved) {
    ScratchDir dir;
    const std::string status = dir.File("status");
    GameProcess game("/bin/sh",
                     {"-c", "{ \"$@\" 2>&1; echo $? > \"$0\"; } | head -n 1 > /dev/null", status, VELKAR_EXECUTABLE,
                      "--headless", "--verbose", "--autopilot", "--seed", "3", "--frames", "400", "--data-dir",
                      dir.File("data")},
                     dir.File("out"));
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForExit(120s));
    EXPECT_EQ(ReadBytes(status), "0\n") << "141 is a death by SIGPIPE";
    EXPECT_EQ(velkar_test::StoredInt(dir.File("data") + "/data/prefs.json", "VelkarSessions"), 1);
}
