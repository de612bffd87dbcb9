/*
 * Checks how pending reminders become systemd user timers: the text of the unit files, the files
 * left in the unit folder and the calls made to the manager. One test reads the texts straight
 * from the object, the other calls Schedule several times against a shell script that stands in
 * for systemctl and records its arguments. Both begin with the fixture's configuration, in which
 * systemctl is empty until a test sets it. Manager calls run as child processes, so the record may
 * be read only after WaitForAll.
 */
#include "platform/sdk/ReminderTimers.h"

#include "platform/device/ChildProcess.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using engine::sdk::ReminderTimers;
namespace Clock = engine::Clock;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class ReminderTimersTest : public ::testing::Test {
protected:
    ReminderTimersTest() { Clock::StartAtSystemTime(); }

    // Each call gives a fresh copy, so a test can change its own without touching another. The
    // unit folder is only named here, not created.
    ReminderTimers::Config Config() const {
        ReminderTimers::Config config;
        config.unitDir = dir.File("units");
        config.systemctl.clear();
        config.command = {"/opt/velkar/bin/velkar", "--data-dir", "/home/p/velkar data"};
        config.folder = "/home/p/velkar data/data";
        return config;
    }
    // With the error code a folder that does not exist gives an empty list instead of an
    // exception.
    std::vector<std::string> Timers() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir.File("units"), ec)) {
            if (entry.path().extension() == ".timer") names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified; sorting makes the list comparable with names in the
        // order of their ids.
        std::sort(names.begin(), names.end());
        return names;
    }

    velkar_test::ScratchDir dir;
};

} // namespace

// A timer fires at the reminder's moment in universal time, catches up after the computer was off,
// and starts the folder's service, which runs the game with every argument quoted for the manager.
TEST_F(ReminderTimersTest, TheUnitFilesNameTheMomentAndQuoteTheCommand) {
    ReminderTimers::Config config = Config();
    // Holds a space, a quote, a backslash, a percent sign and a dollar sign, which the unit syntax
    // treats in different ways.
    config.command = {"/opt/My Games/velkar", "--data-dir", "/home/p/a\"b\\c%h$HOME"};
    config.environment = {{"XDG_DATA_HOME", "/home/p/.local/share 100%"}};
    ReminderTimers timers(config);
    // Days of the system clock count in UTC, so this is 10:30 UTC wherever the test runs.
    const Clock::Instant due = std::chrono::time_point_cast<Clock::Ticks>(std::chrono::sys_days{2027y / 1 / 5} + 10h + 30min);
    const std::string timer = timers.TimerUnit(7, due);
    EXPECT_NE(timer.find("\nOnCalendar=2027-01-05 10:30:00 UTC\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nPersistent=true\n"), std::string::npos);
    // Seven characters go: the six of ".timer" and the id 7 before them. What stays is shared by
    // the folder's timers and its one service.
    const std::string prefix = timers.UnitName(7, ".timer").substr(0, timers.UnitName(7, ".timer").size() - 7);
    EXPECT_TRUE(prefix.starts_with("velkar-reminder-")) << prefix;
    EXPECT_NE(timer.find("\nUnit=" + prefix + "show.service\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos);
    const std::string service = timers.ServiceUnit();
    // Quotes and backslashes get a backslash; percent and dollar signs are doubled, or systemd
    // would expand them as specifiers and variables.
    EXPECT_NE(service.find("\nExecStart=\"/opt/My Games/velkar\" \"--data-dir\" \"/home/p/a\\\"b\\\\c%%h$$HOME\" \"--show-reminders\"\n"),
              std::string::npos)
        << service;
    EXPECT_NE(service.find("\nEnvironment=\"XDG_DATA_HOME=/home/p/.local/share 100%%\"\n"), std::string::npos) << service;
    // With this mode systemd ends only the main process when the service stops, not others it
    // started.
    EXPECT_NE(service.find("\nKillMode=process\n"), std::string::npos) << service;

    // Another data folder has timers of its own.
    config.folder = "/elsewhere";
    // The id is the same, so the difference comes from the folder alone.
    EXPECT_NE(ReminderTimers(config).UnitName(7, ".timer"), timers.UnitName(7, ".timer"));

    // What cannot be quoted is not written at all.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"relative/velkar"}, std::vector<std::string>{"/opt/velkar", "--data-dir", "/a\nExecStart=/bin/evil"}}) {
        config.command = command;
        ReminderTimers refused(config);
        // A refusal shows twice: as an empty unit text, and as a non-empty answer from Schedule,
        // where empty means success.
        EXPECT_EQ(refused.ServiceUnit(), "");
        EXPECT_NE(refused.Schedule({{1, due}}), "");
    }
    EXPECT_TRUE(Timers().empty());
}

// The timers follow the pending reminders: new ones are written and started, those no longer
// needed are stopped and removed, and the manager hears of it in that order, in the background.
TEST_F(ReminderTimersTest, TheTimersFollowThePendingReminders) {
    const std::string calls = dir.File("calls");
    const std::string systemctl = dir.File("systemctl");
    // Appends one line for each call, so the record shows the order of calls as well as their
    // arguments.
    std::ofstream(systemctl) << "#!/bin/sh\necho \"$*\" >> " << calls << "\n";
    ::chmod(systemctl.c_str(), 0755);
    ReminderTimers::Config config = Config();
    config.systemctl = {systemctl, "--user"};
    ReminderTimers timers(config);
    // Read once, so that later calls pass exactly the same moments for reminders 2 and 3 and count
    // as unchanged.
    const Clock::Instant now = Clock::Now();
    ASSERT_EQ(timers.Schedule({{1, now + 24h}, {2, now + 72h}, {3, now + 168h}}), "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(20.0));
    const std::string one = timers.UnitName(1, ".timer"), two = timers.UnitName(2, ".timer"), three = timers.UnitName(3, ".timer");
    EXPECT_EQ(Timers(), (std::vector<std::string>{one, two, three}));
    // The reload comes first, as the manager must know the new files before it can enable them;
    // one call then starts all three.
    EXPECT_EQ(velkar_test::ReadBytes(calls), "--user daemon-reload\n--user enable --now " + one + " " + two + " " + three + "\n");

    // Emptied between steps, so that each comparison sees the calls of one Schedule only.
    fs::remove(calls);
    ASSERT_EQ(timers.Schedule({{2, now + 72h}, {3, now + 168h}}), "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(20.0));
    EXPECT_EQ(Timers(), (std::vector<std::string>{two, three}));
    // Here the reload comes last: the timer is stopped while the manager still has its unit.
    EXPECT_EQ(velkar_test::ReadBytes(calls), "--user disable --now " + one + "\n--user daemon-reload\n");

    fs::remove(calls);
    ASSERT_EQ(timers.Schedule({{2, now + 72h}, {3, now + 168h}}), "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(20.0));
    EXPECT_FALSE(fs::exists(calls)) << "nothing changed, nothing to tell";

    ASSERT_EQ(timers.Schedule({}), "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(20.0));
    EXPECT_TRUE(Timers().empty());
    EXPECT_TRUE(fs::is_empty(dir.File("units"))) << "the service goes with the last timer";
}
