// Progress survives however the game ends: a signal, a kill, or a second game on the same folder.
#include "app/GameProcess.h"

#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkar_test::GameProcess;
using velkar_test::ReadBytes;
using velkar_test::ScratchDir;
using velkar_test::StoredInt;
using velkar_test::WaitUntil;
using velkar_test::WriteBytes;

namespace {

// Puts a wait status into words for failure messages. The exit code and the signal number are each
// read only after the macro that says which of them the status holds. SIGTERM, for example, gives
// "killed by SIGTERM", because sigabbrev_np returns the name without its SIG prefix.
std::string Exit(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by SIG") + ::sigabbrev_np(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Every file under `root` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Keyed by full path, so comparing two snapshots catches a file added, removed or changed, but
    // not an empty folder or a new timestamp. The iterator throws when `root` does not exist.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files[entry.path().string()] = ReadBytes(entry.path().string());
    }
    return files;
}

} // namespace

TEST(ProgressKept, AGameKilledAfterItsProgressLeavesThatProgressOnDisk) {
    ScratchDir dir;
    const std::string prefs = dir.File("data/prefs.json");
    GameProcess game({"--headless", "--autopilot", "--seed", "3", "--data-dir", dir.Path().string()}, dir.File("out"));
    ASSERT_TRUE(game.Started());
    // Kept outside the lambda so that the last values polled outlive the wait: the failure message
    // prints them, and the checks after the kill compare against them.
    int32_t level = 0;
    int32_t gems = 0;
    const bool progressed = WaitUntil(
        [&] {
            level = StoredInt(prefs, "CurrentLevel");
            gems = StoredInt(prefs, "VelkarGemsAmount");
            return level >= 3 && gems >= 10;
        },
        120s);
    ASSERT_TRUE(progressed) << "level " << level << ", gems " << gems << "; " << game.Output().substr(0, 2000);
    // SIGKILL cannot be caught, so the game gets no chance to save on its way out. Whatever is
    // read below had already been written while it played.
    game.Signal(SIGKILL);
    ASSERT_TRUE(game.WaitForExit(30s));
    // Rules out a game that had already ended by itself, which would show nothing about being
    // killed.
    ASSERT_TRUE(WIFSIGNALED(game.Status()));
    // At least, not equal: the game plays on between the last poll and the kill and may have
    // stored more by then.
    EXPECT_GE(StoredInt(prefs, "CurrentLevel"), level);
    EXPECT_GE(StoredInt(prefs, "VelkarGemsAmount"), gems);
}

// Each mode, each signal: the game notices, quits as on a normal quit (saving) and exits with 0.
TEST(ProgressKept, TermIntAndHupQuitNormallyInEveryMode) {
    ScratchDir dir;
    // None of the modes may end by itself before its signal arrives, so the first two get no frame
    // limit and the bench gets a huge one.
    const std::vector<std::pair<const char*, std::vector<std::string>>> modes{
        {"headless", {"--headless", "--autopilot"}},
        {"window", {"--autopilot", "--window", "270x480"}},
        {"bench", {"--bench", "--headless", "--frames", "100000000"}},
    };
    const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    struct Run {
        std::string name;
        int signal;
        std::string signalName;
        fs::path root;
        std::unique_ptr<GameProcess> game;
    };
    // Three modes times three signals make nine games, all started before any is waited for, so
    // their start-ups overlap.
    std::vector<Run> runs;
    for (const auto& [mode, arguments] : modes) {
        for (const auto& [signal, signalName] : signals) {
            // Each run has a folder of its own, such as "headlessSIGTERM", because a second game
            // on a shared folder would refuse to start.
            Run run{std::string(mode) + " " + signalName, signal, signalName, dir.Path() / (mode + std::string(signalName)), nullptr};
            fs::create_directories(run.root);
            // A copy, because the mode's argument list is used again for the next signal.
            std::vector<std::string> all = arguments;
            all.insert(all.end(), {"--seed", "5", "--data-dir", run.root.string()});
            run.game = std::make_unique<GameProcess>(all, (run.root / "out").string());
            ASSERT_TRUE(run.game->Started()) << run.name;
            runs.push_back(std::move(run));
        }
    }
    // Signalled once the scene is playing, so the signal meets the frame loop and not the start-up.
    for (Run& run : runs) {
        const fs::path log = run.root / "state/velkar.log";
        const bool playing = WaitUntil([&] { return ReadBytes(log.string()).find("resetScore:") != std::string::npos; }, 90s);
        ASSERT_TRUE(playing) << run.name << ": " << run.game->Output().substr(0, 2000);
        run.game->Signal(run.signal);
    }
    // Waiting in a second loop lets the games quit side by side; the 60 s for each count from when
    // the loop reaches it.
    for (Run& run : runs) {
        ASSERT_TRUE(run.game->WaitForExit(60s)) << run.name << " did not quit";
        // A game that died of the signal's default action has no exit status, so WIFEXITED has to
        // hold before the 0 means anything.
        EXPECT_TRUE(WIFEXITED(run.game->Status()) && WEXITSTATUS(run.game->Status()) == 0)
            << run.name << ": " << Exit(run.game->Status()) << "\n" << run.game->Output().substr(0, 2000);
        const std::string log = ReadBytes((run.root / "state/velkar.log").string());
        EXPECT_NE(log.find("Quitting on " + run.signalName + "; saving first"), std::string::npos) << run.name;
        EXPECT_EQ(engine::ReadPrefsFile((run.root / "data/prefs.json").string()).state, engine::PrefsFileRead::State::Good)
            << run.name;
    }
}

TEST(ProgressKept, ASecondGameOnTheSameFolderSaysSoAndChangesNothing) {
    ScratchDir dir;
    const std::string root = dir.Path().string();
    GameProcess first({"--headless", "--autopilot", "--seed", "3", "--data-dir", root}, dir.File("first.out"));
    ASSERT_TRUE(first.Started());
    // Once the first game has stored its progress there is something in the folder that a second
    // game could damage.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir.File("data/prefs.json")); }, 90s)) << first.Output().substr(0, 2000);
    // Held still, the first game writes nothing while the second one tries.
    first.Signal(SIGSTOP);
    // The data and state folders are taken separately, leaving out the root, where the games' own
    // output files appear and grow.
    const auto before = Snapshot(dir.Path() / "data");
    const auto stateBefore = Snapshot(dir.Path() / "state");

    // A stopped process keeps its locks, so this game still finds the folder taken.
    GameProcess second({"--headless", "--frames", "5", "--data-dir", root}, dir.File("second.out"));
    ASSERT_TRUE(second.WaitForExit(60s));
    EXPECT_TRUE(WIFEXITED(second.Status()) && WEXITSTATUS(second.Status()) != 0) << Exit(second.Status());
    EXPECT_NE(second.Output().find("velkar: the game is already running with the data folder " + root + "/data"),
              std::string::npos)
        << second.Output();
    EXPECT_EQ(Snapshot(dir.Path() / "data"), before);
    EXPECT_EQ(Snapshot(dir.Path() / "state"), stateBefore);

    // SIGCONT is needed for the quit: a stopped process does not get to handle SIGTERM until it is
    // continued.
    first.Signal(SIGCONT);
    first.Signal(SIGTERM);
    ASSERT_TRUE(first.WaitForExit(60s));
    EXPECT_TRUE(WIFEXITED(first.Status()) && WEXITSTATUS(first.Status()) == 0) << Exit(first.Status());

    // Once the first game has quit the folder is free again.
    GameProcess third({"--headless", "--frames", "5", "--data-dir", root}, dir.File("third.out"));
    ASSERT_TRUE(third.WaitForExit(60s));
    EXPECT_TRUE(WIFEXITED(third.Status()) && WEXITSTATUS(third.Status()) == 0) << third.Output().substr(0, 2000);
}

// A lock file that cannot be locked must stop the game as a held lock does: a game that played on
// would let a second one share the folder.
TEST(ProgressKept, ALockFileThatCannotBeLockedStopsTheGameAsAHeldLockDoes) {
    ScratchDir dir;
    // The target of the first case's link. Its bytes are compared after the loop, to show that the
    // game did not write through the link.
    WriteBytes(dir.File("elsewhere"), "not the game's");
    const struct {
        const char* name;
        // Puts the obstacle at the lock's path before the game starts; `reason` is the text the
        // game must then give in parentheses.
        std::function<void(const fs::path&)> plant;
        const char* reason;
    } cases[] = {
        {"a link to a file", [&](const fs::path& lock) { fs::create_symlink(dir.File("elsewhere"), lock); },
         "it is a symbolic link"},
        {"a dangling link", [](const fs::path& lock) { fs::create_symlink("nowhere", lock); }, "it is a symbolic link"},
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, "it is not a regular file"},
        {"unreadable",
         [](const fs::path& lock) {
             WriteBytes(lock.string(), "");
             fs::permissions(lock, fs::perms::none);
         },
         "it cannot be opened (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = dir.Path() / c.name;
        // Only the data folder is made here, so a state folder found afterwards could only come
        // from a game that went on too far.
        fs::create_directories(root / "data");
        c.plant(root / "data/velkar.lock");
        velkar_test::GiveToPlayer(root);
        // Root is not held back by permission bits, so the "unreadable" case needs a game running
        // without root's rights.
        const auto game = velkar_test::StartAsPlayer({"--headless", "--frames", "5", "--data-dir", root.string()},
                                                     (root / "out").string());
        ASSERT_TRUE(game->Started());
        ASSERT_TRUE(game->WaitForExit(60s));
        EXPECT_TRUE(WIFEXITED(game->Status()) && WEXITSTATUS(game->Status()) == 1) << Exit(game->Status());
        EXPECT_NE(game->Output().find("velkar: the lock file " + (root / "data/velkar.lock").string() +
                                      " cannot be used (" + c.reason + ")"),
                  std::string::npos)
            << game->Output();
        EXPECT_EQ(velkar_test::FileNames(root / "data"), std::vector<std::string>{"velkar.lock"});
        EXPECT_FALSE(fs::exists(root / "state"));
    }
    EXPECT_EQ(ReadBytes(dir.File("elsewhere")), "not the game's");
}

// Files of the player's that the game cannot read (root's after a run with sudo) are still the
// player's: the game plays on without writing over them or moving them, says which and why in the
// log, and tells the player once, in the player's language, that progress cannot be saved.
TEST(ProgressKept, FilesThePlayerCannotReadAreLeftAsTheyAreAndThePlayerIsToldOnce) {
    ScratchDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    velkar_test::GiveToPlayer(dir.Path());
    // The same bytes go into prefs.json and its backup, and both are closed, so the game has no
    // readable copy to fall back on.
    const std::string progress = engine::SerialisePrefs(
        {{"CurrentLevel", int32_t{398}}, {"VelkarGemsAmount", int32_t{8004}}, {"VelkarSessions", int32_t{40}}});
    const std::map<std::string, std::string> files{
        {"prefs.json", progress},
        {"prefs.json.bak", progress},
        {"store-ledger.json", R"({"format":"velkar-store-ledger","version":1,"owed":[]})"},
        {"games-service.json", R"({"format":"velkar-games-service","version":1})"},
        {"reminders.json", R"({"format":"velkar-reminders","version":1})"},
    };
    // Root's and private when the tests run as root; the tests' user's and closed to it otherwise.
    const fs::perms closed = ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none;
    // Written after the folder was given to the player, so under root the files stay root's inside
    // a folder that is the player's. Renaming or deleting a file takes rights on the folder, not
    // on the file, so the permissions alone would not keep the game from moving these aside.
    for (const auto& [name, bytes] : files) {
        WriteBytes((data / name).string(), bytes);
        fs::permissions(data / name, closed);
    }
    const auto game = velkar_test::StartAsPlayer(
        {"--headless", "--autopilot", "--seed", "3", "--frames", "900", "--language", "de", "--data-dir",
         dir.Path().string()},
        dir.File("out"));
    ASSERT_TRUE(game->Started());
    ASSERT_TRUE(game->WaitForExit(120s));
    EXPECT_TRUE(WIFEXITED(game->Status()) && WEXITSTATUS(game->Status()) == 0) << Exit(game->Status()) << game->Output();

    std::vector<std::string> names{"velkar.lock"};
    for (const auto& [name, bytes] : files) {
        names.push_back(name);
        SCOPED_TRACE(name);
        struct stat info {};
        ASSERT_EQ(::stat((data / name).c_str(), &info), 0);
        // A file replaced by a new one of the same name would belong to the player when the tests
        // run as root.
        EXPECT_EQ(info.st_uid, ::geteuid()) << "still its owner's";
        EXPECT_EQ(fs::status(data / name).permissions(), closed);
        // Opened up only after the permissions were checked; without root's rights the test could
        // not read the bytes otherwise.
        fs::permissions(data / name, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadBytes((data / name).string()), bytes) << "left as it was";
    }
    // The lock file was put in first, ahead of names that sort before it, and comparing vectors
    // depends on order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(velkar_test::FileNames(data), names) << "nothing new beside them, nothing moved aside";

    const std::string log = ReadBytes(dir.File("state/velkar.log"));
    for (const auto& [name, bytes] : files) {
        EXPECT_NE(log.find((data / name).string() + " cannot be read (it cannot be opened (Permission denied)); it is "
                                                    "left as it is and nothing is saved over it"),
                  std::string::npos)
            << name << "\n" << log;
    }
    // Counts the toast's appearances, searching again from one past each find. Five files are
    // unreadable, yet the player must be told once, not five times.
    std::size_t told = 0;
    for (auto at = log.find("Toast: Fortschritt kann nicht gespeichert werden"); at != std::string::npos;
         at = log.find("Toast: Fortschritt kann nicht gespeichert werden", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << log;
    // Without this, a game that left the files alone because it never got as far as playing would
    // pass too.
    EXPECT_NE(log.find("resetScore:"), std::string::npos) << "the game was played";
}
