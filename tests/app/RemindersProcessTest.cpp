// Reminders between processes: a click on a shown reminder opens the game, the one running on the
// data folder or a new one.
#include "app/GameProcess.h"

#include "platform/prefs/ScratchDir.h"
#include "platform/sdk/NotificationInbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using velkar_test::GameProcess;
using velkar_test::ScratchDir;
using velkar_test::StoredInt;
using velkar_test::WaitUntil;

namespace {

// Whether some process holds the data folder's lock, as a running game does.
bool LockHeld(const ScratchDir& dir) {
    const int fd = ::open(dir.File("data/velkar.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Runs the game to its end; its output.
std::string RunToEnd(const std::vector<std::string>& arguments, const std::string& outputFile, int* status = nullptr) {
    GameProcess game(arguments, outputFile);
    EXPECT_TRUE(game.Started());
    EXPECT_TRUE(game.WaitForExit(120s)) << "still running: " << game.Output();
    if (status) *status = game.Status();
    return game.Output();
}

// A notify-send of the test's own, first on PATH while it lives: it offers actions, as 0.8 does,
// and otherwise runs the shell text `then` of the test.
class FakeNotifySend {
public:
    explicit FakeNotifySend(const ScratchDir& dir) : program_(dir.File("bin/notify-send")) {
        fs::create_directories(dir.File("bin"));
        const char* path = std::getenv("PATH");
        path_ = path ? path : "/usr/bin:/bin";
        ::setenv("PATH", (dir.File("bin") + ":" + path_).c_str(), 1);
    }
    ~FakeNotifySend() { ::setenv("PATH", path_.c_str(), 1); }
    void Then(const std::string& then) const {
        std::ofstream(program_) << "#!/bin/sh\nif [ \"$1\" = --help ]; then echo '  -p, --print-id'; "
                                << "echo '  -A, --action=[NAME=]Text...'; exit 0; fi\n" << then << "\n";
        ::chmod(program_.c_str(), 0755);
    }

private:
    std::string program_;
    std::string path_;
};

} // namespace

// Without a notification service the desktop's program fails: the reminder stays due rather than
// being taken for shown, and what the program said goes to the log, not the terminal.
TEST(RemindersProcess, AReminderTheDesktopCannotShowStaysDue) {
    ScratchDir dir;
    RunToEnd({"--headless", "--frames", "300", "--data-dir", dir.Path().string()}, dir.File("first.out"));
    // Far on, every reminder is due.
    const std::string later = "2099-01-01T10:00:00";
    {
        FakeNotifySend notifySend(dir);
        notifySend.Then("echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2; echo 0; exit 1");
        const std::string said =
            RunToEnd({"--headless", "--frames", "600", "--now", later, "--data-dir", dir.Path().string()}, dir.File("second.out"));
        EXPECT_EQ(said.find("Cannot autolaunch"), std::string::npos) << said;
        EXPECT_NE(said.find("cannot be shown"), std::string::npos) << said;
    }
    EXPECT_NE(velkar_test::ReadBytes(dir.File("state/velkar.log")).find("Cannot autolaunch D-Bus without X11 $DISPLAY"), std::string::npos);
    const std::string listing = RunToEnd({"--list-notifications", "--now", later, "--data-dir", dir.Path().string()}, dir.File("list.out"));
    EXPECT_EQ(listing.find("shown"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  due  24hNotificationCallback"), std::string::npos) << listing;
}

// Opening a reward reminder while a game runs on the folder hands it to that game, which pays it.
TEST(RemindersProcess, TheRunningGameTakesAReminderOpenedMeanwhile) {
    ScratchDir dir;
    fs::create_directories(dir.File("data"));
    std::ofstream(dir.File("data/prefs.json"))
        << R"({"format":"velkar-prefs","version":1,"ints":{"TutorialPassed":1,"VelkarSessions":3,"VelkarOwnedBallDefault":1},"strings":{}})";
    const std::string prefs = dir.File("data/prefs.json");
    GameProcess running({"--headless", "--frames", "100000000", "--data-dir", dir.Path().string()}, dir.File("running.out"));
    ASSERT_TRUE(running.Started());
    ASSERT_TRUE(WaitUntil([&] { return LockHeld(dir); }, 60s));
    int status = -1;
    const std::string said =
        RunToEnd({"--data-dir", dir.Path().string(), "--from-notification", "FiftyGemsNotificationCallback"}, dir.File("opened.out"), &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("handed to the game already running"), std::string::npos) << said;
    EXPECT_TRUE(WaitUntil([&] { return StoredInt(prefs, "VelkarGemsAmount") == 50; }, 60s)) << running.Output();
    EXPECT_EQ(StoredInt(prefs, "FiftyGemsNotificationCallback"), 1);
    running.Signal(SIGTERM);
    ASSERT_TRUE(running.WaitForExit(60s));
    EXPECT_EQ(StoredInt(prefs, "VelkarGemsAmount"), 50);
}

// The process a reminder is shown from says when the reminder is up, and a click opens the game with
// its callback data; without a notification service it says why, and the reminder is not shown.
TEST(RemindersProcess, APresentedReminderOpensTheGameWhenClicked) {
    ScratchDir dir;
    RunToEnd({"--headless", "--frames", "300", "--data-dir", dir.Path().string()}, dir.File("first.out"));
    ASSERT_TRUE(fs::exists(dir.File("data/reminders.json")));
    FakeNotifySend notifySend(dir);
    struct Case {
        const char* name;
        const char* then;
        bool shown;
    };
    for (const Case c : {Case{"clicked", "echo 42; echo default", true},
                         Case{"no service", "echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2; echo 0; exit 1", false}}) {
        SCOPED_TRACE(c.name);
        notifySend.Then(c.then);
        // A game holds the folder, so the click's start hands the opening over instead of playing.
        const int lock = ::open(dir.File("data/velkar.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        int status = -1;
        const std::string said = RunToEnd({"--data-dir", dir.Path().string(), "--present-reminder", "2"}, dir.File("present.out"), &status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.shown ? 0 : 1) << said;
        EXPECT_EQ(said.find("velkar-reminder-shown") != std::string::npos, c.shown) << said;
        std::vector<std::string> opened;
        if (c.shown) {
            EXPECT_TRUE(WaitUntil([&] { return !(opened = engine::sdk::NotificationInbox::Take(dir.File("data"))).empty(); }, 60s));
            EXPECT_EQ(opened, (std::vector<std::string>{"FiftyGemsNotificationCallback"}));
        } else {
            EXPECT_NE(said.find("Cannot autolaunch D-Bus"), std::string::npos) << said;
            EXPECT_TRUE(engine::sdk::NotificationInbox::Take(dir.File("data")).empty());
        }
        ::close(lock);
    }
}

// The game leaves each pending reminder with the service manager as a timer that starts it with
// --show-reminders; that start shows what is due, and the timers no longer needed go.
TEST(RemindersProcess, TimersShowRemindersWhileTheGameIsClosed) {
    ScratchDir dir;
    const std::string units = dir.File("units");
    ::setenv("VELKAR_TIMER_DIR", units.c_str(), 1);
    // Whatever ends the test, the other tests' games tell no timers.
    const std::unique_ptr<const char, void (*)(const char*)> unset("VELKAR_TIMER_DIR", [](const char* name) { ::unsetenv(name); });
    RunToEnd({"--headless", "--frames", "300", "--data-dir", dir.Path().string()}, dir.File("first.out"));
    std::vector<std::string> timers, services;
    for (const auto& entry : fs::directory_iterator(units)) {
        (entry.path().extension() == ".timer" ? timers : services).push_back(entry.path().string());
    }
    ASSERT_EQ(timers.size(), 3u);
    ASSERT_EQ(services.size(), 1u);
    const std::string service = velkar_test::ReadBytes(services[0]);
    EXPECT_NE(service.find("ExecStart=\"" + std::string(VELKAR_EXECUTABLE) + "\" \"--data-dir\" \"" + dir.Path().string() +
                           "\" \"--show-reminders\"\n"),
              std::string::npos)
        << service;

    FakeNotifySend notifySend(dir);
    notifySend.Then("echo 42");
    const std::string later = "2099-01-01T10:00:00";
    const std::vector<std::string> timerStart{"--data-dir", dir.Path().string(), "--now", later, "--show-reminders"};
    {
        // While a game holds the folder, that game shows its reminders itself.
        const int lock = ::open(dir.File("data/velkar.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        int status = -1;
        RunToEnd(timerStart, dir.File("busy.out"), &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::close(lock);
        EXPECT_EQ(RunToEnd({"--list-notifications", "--data-dir", dir.Path().string()}, dir.File("list.out")).find("shown"), std::string::npos);
    }
    int status = -1;
    const std::string said = RunToEnd(timerStart, dir.File("timer.out"), &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    const std::string listing = RunToEnd({"--list-notifications", "--data-dir", dir.Path().string()}, dir.File("list.out"));
    EXPECT_NE(listing.find("  shown  24hNotificationCallback"), std::string::npos) << listing;
    EXPECT_NE(listing.find("  shown  UnlockNewBallNotificationCallback"), std::string::npos) << listing;
    EXPECT_TRUE(fs::is_empty(units)) << "every reminder is shown: no timer is needed";
}
