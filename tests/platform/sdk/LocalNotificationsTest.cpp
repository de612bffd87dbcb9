#include "platform/sdk/LocalNotifications.h"

#include "platform/device/ChildProcess.h"
#include "platform/device/Toast.h"
#include "platform/device/ToastOverlay.h"
#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

using engine::sdk::LocalNotifications;
using engine::sdk::Notification;
namespace Clock = engine::Clock;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LocalNotificationsTest : public ::testing::Test {
protected:
    LocalNotificationsTest() { Clock::StartAt(*Clock::ParseLocal("2027-01-05T10:00:00")); }
    ~LocalNotificationsTest() override { Clock::StartAtSystemTime(); }

    LocalNotifications::Config Config() const {
        LocalNotifications::Config config;
        config.file = dir.File("reminders.json");
        config.presenter = {dir.File("present"), "--present-reminder"};
        return config;
    }
    // A presenter that writes its arguments on a line each into a file per call, then runs `then`
    // (shell text of the test's own: say it is up, fail as notify-send does without a desktop, ...).
    void InstallPresenter(const std::string& then) const {
        const std::string script = dir.File("present");
        std::ofstream(script) << "#!/bin/sh\nn=$(ls " << dir.File("calls") << " | wc -l)\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                              << dir.File("calls") << "/$n\n" << then << "\n";
        fs::create_directories(dir.File("calls"));
        ::chmod(script.c_str(), 0755);
    }
    std::vector<std::vector<std::string>> Calls() const {
        std::vector<std::vector<std::string>> calls;
        if (!fs::exists(dir.File("calls"))) return calls;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir.File("calls"))) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file);
            std::vector<std::string> args;
            for (std::string line; std::getline(in, line);) args.push_back(line);
            calls.push_back(args);
        }
        return calls;
    }
    static Notification Reminder(int id, std::string title, std::string callback) {
        Notification n;
        n.id = id;
        n.title = std::move(title);
        n.message = "Come back";
        n.callbackData = std::move(callback);
        n.smallIcon = "icon_0";
        n.largeIcon = "app_icon";
        n.multiLine = true;
        return n;
    }

    velkar_test::ScratchDir dir;
};

} // namespace

// Reminders outlive the game: a later start finds them with their due moments and fresh ids go on.
TEST_F(LocalNotificationsTest, RemindersAreKeptWithTheirDueMomentsAcrossStarts) {
    // Read before anything is scheduled, so the due moments can be measured from it.
    const Clock::Instant start = Clock::Now();
    {
        LocalNotifications plugin(Config());
        EXPECT_EQ(engine::sdk::Notifications(), &plugin);
        // Ids are drawn before sending, and the counter has to move on even though no reminder
        // holds the first id yet.
        const int a = plugin.GenerateNotificationId();
        const int b = plugin.GenerateNotificationId();
        EXPECT_NE(a, b);
        plugin.SendNotification(Reminder(a, "One day", "24hNotificationCallback"), std::chrono::hours(24));
        plugin.SendNotification(Reminder(b, "Three days", "FiftyGemsNotificationCallback"), std::chrono::hours(72));
    }
    EXPECT_EQ(engine::sdk::Notifications(), nullptr);
    // The first instance is destroyed by now, so whatever this one knows came from the file.
    LocalNotifications again(Config());
    ASSERT_EQ(again.Reminders().size(), 2u);
    const auto& first = again.Reminders()[0];
    EXPECT_EQ(first.notification.title, "One day");
    EXPECT_EQ(first.notification.callbackData, "24hNotificationCallback");
    EXPECT_EQ(first.notification.largeIcon, "app_icon");
    EXPECT_TRUE(first.notification.multiLine);
    // Five seconds of slack cover time that passes between reading start and scheduling; 24 hours
    // are 86400 seconds.
    EXPECT_NEAR(std::chrono::duration<double>(first.due - start).count(), 24 * 3600.0, 5.0);
    EXPECT_NEAR(std::chrono::duration<double>(again.Reminders()[1].due - start).count(), 72 * 3600.0, 5.0);
    const int next = again.GenerateNotificationId();
    // The second reminder holds the last id handed out. A counter that began again at each start
    // would give out an id that is still in use.
    EXPECT_GT(next, again.Reminders()[1].notification.id);
    // Two characters are enough for a one-digit id and the space after it. At 25 hours the 24-hour
    // reminder is listed as due and the 72-hour one as pending.
    EXPECT_EQ(again.Listing(start + 25h).substr(0, 2), std::to_string(first.notification.id) + " ");
    EXPECT_NE(again.Listing(start + 25h).find("  due  24hNotificationCallback  One day\n"), std::string::npos);
    EXPECT_NE(again.Listing(start + 25h).find("  pending  FiftyGems"), std::string::npos);
}

// A due reminder goes to its presenter by id, once it is due; it counts as shown only when the
// presenter says it is up, and stays shown after a restart.
TEST_F(LocalNotificationsTest, ADueReminderIsShownOnceItsPresenterSaysItIsUp) {
    InstallPresenter("echo velkar-reminder-shown");
    const Clock::Instant start = Clock::Now();
    int first = 0;
    {
        LocalNotifications plugin(Config());
        first = plugin.GenerateNotificationId();
        plugin.SendNotification(Reminder(first, "Soon", "x"), 1h);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Later", "y"), 48h);
        EXPECT_EQ(plugin.ShowDue(start + 30min), 0);
        EXPECT_TRUE(Calls().empty()) << "nothing is due yet";
        plugin.ShowDue(start + 2h);
        ASSERT_TRUE(plugin.WaitWhileShowing(10.0));
        EXPECT_EQ(plugin.ShowDue(start + 2h), 1);
        EXPECT_TRUE(plugin.Reminders()[0].shown);
        EXPECT_FALSE(plugin.Reminders()[1].shown);
    }
    LocalNotifications again(Config());
    EXPECT_EQ(again.ShowDue(start + 4h), 0) << "shown before the restart";
    again.ShowDue(start + 49h);
    ASSERT_TRUE(again.WaitWhileShowing(10.0));
    EXPECT_EQ(again.RecordPresenters(start + 49h), 1);
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"--present-reminder", std::to_string(first)}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"--present-reminder", std::to_string(first + 1)}));
}

// Without a notification service the program fails: the reminder stays due, its output goes to the
// log (the terminal hears once that reminders cannot be shown), and it is tried again only after a
// back-off that grows from a minute to at most an hour.
TEST_F(LocalNotificationsTest, AReminderThatCannotBeShownStaysDueAndIsRetriedAfterABackOff) {
    const char* failures[] = {
        "echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2; exit 1",
        "exit 0", // ended without saying the reminder is up
        "echo velkar-reminder-shown-not; exit 1",
    };
    for (const char* failure : failures) {
        SCOPED_TRACE(failure);
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        InstallPresenter(failure);
        const Clock::Instant start = Clock::Now();
        LocalNotifications plugin(Config());
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Soon", "x"), 1s);
        engine::Log::Capture log;
        // Moments after the due one and the number of presenters started by then.
        const std::pair<Clock::Ticks, std::size_t> looks[] = {
            {1min, 1},           {1min + 59s, 1},      {2min + 1s, 2},  {4min, 2},
            {4min + 2s, 3},      {8min + 1s, 3},       {8min + 3s, 4},  {16min + 4s, 5},
            {10h, 6},            {10h + 32min + 1s, 7}, {11h + 32min, 7}, {11h + 32min + 2s, 8},
        };
        for (const auto& [after, calls] : looks) {
            EXPECT_EQ(plugin.ShowDue(start + after), 0);
            ASSERT_TRUE(plugin.WaitWhileShowing(10.0));
            EXPECT_EQ(plugin.RecordPresenters(start + after), 0);
            EXPECT_EQ(Calls().size(), calls) << std::chrono::duration_cast<std::chrono::seconds>(after).count() << " s";
        }
        EXPECT_FALSE(plugin.Reminders()[0].shown);
        EXPECT_FALSE(LocalNotifications(Config()).Reminders()[0].shown);
        int warnings = 0;
        for (const engine::Log::Line& line : log.Lines()) warnings += line.level == engine::Log::Level::Warning;
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(log.ContainsPart("it stays due and is tried again in 1 min"));
        EXPECT_TRUE(log.ContainsPart("it stays due and is tried again in 60 min"));
        if (std::string(failure).starts_with("echo 'Cannot")) {
            EXPECT_TRUE(log.ContainsPart("Cannot autolaunch D-Bus without X11 $DISPLAY"));
        }
    }
}

// Showing never waits for the presenter: the game goes on while it has not said anything.
TEST_F(LocalNotificationsTest, ShowingDoesNotWaitForThePresenter) {
    const std::string go = dir.File("go");
    InstallPresenter("i=0; while [ ! -e " + go + " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; echo velkar-reminder-shown");
    LocalNotifications plugin(Config());
    plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Soon", "x"), 1s);
    const Clock::Instant later = Clock::Now() + 1h;
    EXPECT_EQ(plugin.ShowDue(later), 0);
    EXPECT_EQ(plugin.ShowDue(later), 0);
    EXPECT_FALSE(plugin.Reminders()[0].shown);
    std::ofstream(go) << "";
    ASSERT_TRUE(plugin.WaitWhileShowing(20.0));
    EXPECT_EQ(plugin.ShowDue(later), 1);
    EXPECT_EQ(Calls().size(), 1u) << "a reminder being shown is not started again";
}

// A presenter that never says anything does not hold its reminder for good: after two minutes the
// reminder counts as not shown and is tried again after the back-off.
TEST_F(LocalNotificationsTest, APresenterThatHangsIsGivenUpOn) {
    const std::string go = dir.File("go");
    InstallPresenter("i=0; while [ ! -e " + go + " ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done");
    LocalNotifications plugin(Config());
    plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Soon", "x"), 1s);
    const Clock::Instant due = Clock::Now() + 1h;
    engine::Log::Capture log;
    plugin.ShowDue(due);
    plugin.ShowDue(due + 1min + 59s);
    EXPECT_FALSE(log.ContainsPart("has not said")) << "still within its time";
    EXPECT_FALSE(log.ContainsPart("cannot be shown"));
    plugin.ShowDue(due + 2min);
    EXPECT_TRUE(log.ContainsPart("its presenter has not said whether it is up"));
    // The calls are written by the presenters themselves, a moment after they start.
    const auto callsBy = [this](std::size_t n) {
        for (int i = 0; i < 500 && Calls().size() < n; ++i) std::this_thread::sleep_for(20ms);
        return Calls().size();
    };
    plugin.ShowDue(due + 2min + 59s);
    EXPECT_EQ(callsBy(1), 1u);
    plugin.ShowDue(due + 3min);
    EXPECT_EQ(callsBy(2), 2u);
    std::ofstream(go) << "";
    ASSERT_TRUE(plugin.WaitWhileShowing(20.0));
    EXPECT_FALSE(plugin.Reminders()[0].shown);
}

TEST_F(LocalNotificationsTest, WithoutAPresenterAReminderStaysDue) {
    LocalNotifications::Config config = Config();
    config.presenter = {dir.File("no-such-program")};
    LocalNotifications plugin(config);
    plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Soon", "x"), 1s);
    engine::Log::Capture log;
    EXPECT_EQ(plugin.ShowDue(Clock::Now() + 1h), 0);
    EXPECT_TRUE(log.ContainsPart("its presenter cannot start"));
    EXPECT_TRUE(log.ContainsPart("cannot be shown"));
    EXPECT_FALSE(plugin.Reminders()[0].shown);
}

// Where no program can be started, due reminders show in the game one after another, each once,
// and stay shown after a restart.
TEST_F(LocalNotificationsTest, WithoutAPresenterTheGameShowsDueRemindersItselfOnce) {
    const Clock::Instant start = Clock::Now();
    std::vector<std::string> shown;
    bool busy = false;
    LocalNotifications::Config config = Config();
    config.presenter.clear();
    config.showInGame = [&](const Notification& n, std::function<void()>) {
        if (busy) return false;
        shown.push_back(n.title);
        busy = true;
        return true;
    };
    {
        LocalNotifications plugin(config);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "One", "a"), 1h);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Two", "b"), 2h);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Later", "c"), 48h);
        EXPECT_EQ(plugin.ShowDue(start + 30min), 0);
        EXPECT_EQ(plugin.ShowDue(start + 3h), 1);
        EXPECT_EQ(plugin.ShowDue(start + 3h), 0) << "the game is still showing the first";
        busy = false;
        EXPECT_EQ(plugin.ShowDue(start + 3h), 1);
        busy = false;
        EXPECT_EQ(plugin.ShowDue(start + 3h), 0);
        EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two"}));
    }
    LocalNotifications again(config);
    EXPECT_TRUE(again.Reminders()[0].shown);
    EXPECT_TRUE(again.Reminders()[1].shown);
    EXPECT_FALSE(again.Reminders()[2].shown);
    EXPECT_EQ(again.ShowDue(start + 49h), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Two", "Later"}));
}

// A damaged file is kept aside and the game goes on with no reminders; one that cannot be written
// makes scheduling fail with a reason, and nothing half-kept remains.
TEST_F(LocalNotificationsTest, DamagedAndUnwritableFilesAreReportedAndLoseNothing) {
    const char* damaged[] = {
        "{not json",
        R"({"format":"other","version":1,"nextId":1,"reminders":[]})",
        R"({"format":"velkar-reminders","version":2,"nextId":1,"reminders":[]})",
        R"({"format":"velkar-reminders","version":1,"nextId":1,"reminders":[{"id":1}]})",
        R"({"format":"velkar-reminders","version":1,"nextId":0,"reminders":[]})",
        // Values of the wrong kind are damage too.
        R"({"format":1})",
        R"({"format":"velkar-reminders","version":"1","nextId":1,"reminders":[]})",
        R"({"format":"velkar-reminders","version":1,"nextId":1.5,"reminders":[]})",
        R"({"format":"velkar-reminders","version":1,"nextId":1,"reminders":{}})",
        R"({"format":"velkar-reminders","version":1,"nextId":1,"reminders":[{"id":1,"dueTicks":5,"shown":false,)"
        R"("multiLine":true,"title":7,"message":"m","callbackData":"c","smallIcon":"s","largeIcon":"l"}]})",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        std::ofstream(dir.File("reminders.json")) << text;
        engine::Log::Capture log;
        LocalNotifications plugin(Config());
        EXPECT_TRUE(plugin.Reminders().empty());
        EXPECT_TRUE(log.ContainsPart("no reminders are pending"));
        EXPECT_TRUE(log.ContainsPart("kept as"));
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            if (entry.path().filename().string().starts_with("reminders.json.corrupt-")) {
                EXPECT_EQ(velkar_test::ReadBytes(entry.path().string()), text);
                ++kept;
            }
        }
        EXPECT_EQ(kept, 1);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Fresh", "x"), 1h);
        EXPECT_EQ(LocalNotifications(Config()).Reminders().size(), 1u);
    }

    std::ofstream(dir.File("blocker")) << "a file where a folder should be";
    LocalNotifications::Config config = Config();
    config.file = dir.File("blocker/reminders.json");
    LocalNotifications plugin(config);
    try {
        plugin.SendNotification(Reminder(1, "Nowhere", "x"), 1h);
        ADD_FAILURE() << "scheduling into an unwritable folder succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be written"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(plugin.Reminders().empty());
}

// The largest id a file may hold is kept, and the ids handed out after it start again from 1,
// passing over those still kept, so no two reminders share one.
TEST_F(LocalNotificationsTest, IdsPastTheLargestStartAgainAndPassOverTheKeptOnes) {
    const std::string top = std::to_string(std::numeric_limits<int>::max());
    auto stored = [](const std::string& id) {
        return R"({"id":)" + id + R"(,"dueTicks":5,"shown":false,"multiLine":true,"title":"t","message":"m",)"
               R"("callbackData":"c","smallIcon":"s","largeIcon":"l"})";
    };
    std::ofstream(dir.File("reminders.json")) << R"({"format":"velkar-reminders","version":1,"nextId":)" << top
                                              << R"(,"reminders":[)" << stored(top) << "," << stored("1") << "]}";
    LocalNotifications plugin(Config());
    ASSERT_EQ(plugin.Reminders().size(), 2u);
    EXPECT_EQ(plugin.Reminders()[0].notification.id, std::numeric_limits<int>::max());
    const int a = plugin.GenerateNotificationId();
    plugin.SendNotification(Reminder(a, "After the top", "x"), 1h);
    const int b = plugin.GenerateNotificationId();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(LocalNotifications(Config()).GenerateNotificationId(), 3);
}

// The rule is about form and not about known names: 64 characters pass and 65 do not, and control
// characters such as a newline or the escape character are refused.
TEST(LocalNotificationsCallback, OnlyShortPrintableTextIsAccepted) {
    EXPECT_TRUE(LocalNotifications::IsAcceptableCallback("FiftyGemsNotificationCallback"));
    EXPECT_TRUE(LocalNotifications::IsAcceptableCallback(""));
    EXPECT_TRUE(LocalNotifications::IsAcceptableCallback("any text, even unknown"));
    EXPECT_TRUE(LocalNotifications::IsAcceptableCallback(std::string(64, 'x')));
    EXPECT_FALSE(LocalNotifications::IsAcceptableCallback(std::string(65, 'x')));
    EXPECT_FALSE(LocalNotifications::IsAcceptableCallback("line\nbreak"));
    EXPECT_FALSE(LocalNotifications::IsAcceptableCallback("escape\x1b[2J"));
}

// Where the game shows a due reminder itself (a web page), a tap on its message opens the reminder
// as a click on the desktop's notification does in a running game: once, only a tap on the message
// shown, and a tap after the plug-in has gone reaches nothing.
TEST_F(LocalNotificationsTest, ATapOnAReminderShownInTheGameOpensItOnce) {
    const Clock::Instant start = Clock::Now();
    engine::Toast::Clear();
    LocalNotifications::Config config = Config();
    config.presenter.clear();
    config.showInGame = [](const Notification& n, std::function<void()> open) {
        engine::Toast::Show(n.title + "\n" + n.message, 1, engine::FontFamily::Regular, std::move(open));
        return true;
    };
    const glm::vec2 canvas{1080.0f, 1920.0f};
    // The message sits centred above the bottom eighth of the canvas.
    const glm::vec2 onMessage{540.0f, 1920.0f * 0.88f - 8.0f};
    {
        LocalNotifications plugin(config);
        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Gems", "FiftyGemsNotificationCallback"), 1h);
        ASSERT_EQ(plugin.ShowDue(start + 2h), 1);
        EXPECT_FALSE(engine::Toast::TapAt(onMessage, canvas, 10.0)) << "not drawn yet, so not under a finger";
        ASSERT_TRUE(engine::Toast::Showing(10.0));
        EXPECT_FALSE(engine::Toast::TapAt({540.0f, 300.0f}, canvas, 10.5)) << "a press away from the message";
        EXPECT_FALSE(plugin.TakeOpenedWhileRunning());

        EXPECT_TRUE(engine::Toast::TapAt(onMessage, canvas, 11.0));
        EXPECT_EQ(plugin.TakeOpenedWhileRunning(), "FiftyGemsNotificationCallback");
        EXPECT_EQ(plugin.OpenedWhileRunningCount(), 1);
        EXPECT_FALSE(engine::Toast::Showing(11.0)) << "a tapped message goes";
        EXPECT_FALSE(engine::Toast::TapAt(onMessage, canvas, 11.1));
        EXPECT_FALSE(plugin.TakeOpenedWhileRunning()) << "opened once";

        // A plain message, one of the game's own, leaves the press to the game.
        engine::Toast::Show("Progress cannot be saved", 1);
        ASSERT_TRUE(engine::Toast::Showing(12.0));
        EXPECT_FALSE(engine::Toast::TapAt(onMessage, canvas, 12.5));
        engine::Toast::Clear();

        plugin.SendNotification(Reminder(plugin.GenerateNotificationId(), "Ball", "UnlockNewBallNotificationCallback"), 3h);
        ASSERT_EQ(plugin.ShowDue(start + 4h), 1);
        ASSERT_TRUE(engine::Toast::Showing(13.0));
    }
    EXPECT_TRUE(engine::Toast::TapAt(onMessage, canvas, 13.5)) << "the message takes its tap, which opens nothing now";
    EXPECT_FALSE(engine::Toast::Showing(13.5));
}
