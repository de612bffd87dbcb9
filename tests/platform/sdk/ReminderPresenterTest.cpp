#include "platform/sdk/ReminderPresenter.h"

#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

using engine::sdk::Notification;
namespace Presenter = engine::sdk::ReminderPresenter;
using Outcome = Presenter::Outcome;

namespace {

// A notification program in the manner of notify-send: `help` is what --help prints; otherwise it
// writes its arguments on a line each into "args" and runs `then`.
std::string FakeProgram(const velkar_test::ScratchDir& dir, const std::string& help, const std::string& then) {
    const std::string program = dir.File("notify-send");
    std::ofstream(program) << "#!/bin/sh\nif [ \"$1\" = --help ]; then printf '" << help << "'; exit 0; fi\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << dir.File("args") << "\n"
                           << then << "\n";
    ::chmod(program.c_str(), 0755);
    return program;
}

std::vector<std::string> Lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace

// A reminder is shown with a click action where the program offers one and counts as up only when
// the program says so; its text goes as plain arguments, whatever it holds.
TEST(ReminderPresenter, ShowsWithAnActionAndTellsWhatThePlayerDid) {
    const std::string withActions = "  -p, --print-id   Print the notification ID.\\n  -A, --action=[NAME=]Text...\\n";
    const std::string withoutActions = "  -u, --urgency=LEVEL\\n  -i, --icon=ICON\\n";
    struct Case {
        const char* name;
        const std::string& help;
        const char* then;
        Outcome outcome;
        bool shown;
        std::vector<std::string> output;
    };
    const Case cases[] = {
        {"clicked", withActions, "echo 42; echo default", Outcome::Opened, true, {}},
        {"closed", withActions, "echo 42", Outcome::Closed, true, {}},
        {"no service", withActions, "echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2; echo 0; exit 1",
         Outcome::NotShown, false, {"Cannot autolaunch D-Bus without X11 $DISPLAY"}},
        {"an old program, shown", withoutActions, "exit 0", Outcome::Closed, true, {}},
        {"an old program, failing", withoutActions, "echo 'no daemon' >&2; exit 1", Outcome::NotShown, false, {"no daemon"}},
    };
    const std::string hostile = "-$(touch pwned) `id`; rm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velkar_test::ScratchDir dir;
        Notification n;
        n.title = hostile;
        n.message = "Come back";
        n.callbackData = "FiftyGemsNotificationCallback";
        Presenter::Config config;
        config.program = FakeProgram(dir, c.help, c.then);
        std::mutex mutex;
        int shownCalls = 0;
        std::vector<std::string> output;
        config.onShown = [&] {
            std::lock_guard lock(mutex);
            ++shownCalls;
        };
        config.onOutput = [&](const std::string& line) {
            std::lock_guard lock(mutex);
            output.push_back(line);
        };
        EXPECT_EQ(Presenter::Present(n, config), c.outcome);
        EXPECT_EQ(shownCalls, c.shown ? 1 : 0);
        EXPECT_EQ(output, c.output);
        std::vector<std::string> expected{"--app-name=Velkar", "--icon=com.example.velkar"};
        if (&c.help == &withActions) expected.insert(expected.end(), {"--print-id", "--action=default=Open", "--wait"});
        expected.insert(expected.end(), {"--", hostile, "Come back"});
        EXPECT_EQ(Lines(dir.File("args")), expected);
        EXPECT_FALSE(std::filesystem::exists("pwned"));
    }
}

TEST(ReminderPresenter, AMissingProgramShowsNothing) {
    velkar_test::ScratchDir dir;
    Presenter::Config config;
    config.program = dir.File("no-such-program");
    std::vector<std::string> output;
    config.onOutput = [&](const std::string& line) { output.push_back(line); };
    EXPECT_EQ(Presenter::Present(Notification{}, config), Outcome::NotShown);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_NE(output[0].find("No such file"), std::string::npos) << output[0];
}

// A program that never says whether the notification is up (a desktop whose notification service
// does not answer), or whose notification is never closed, is ended, so no presenter outlives its
// use; what was shown still counts as shown.
TEST(ReminderPresenter, AProgramThatHangsIsEnded) {
    const std::string withActions = "  -p, --print-id   Print the notification ID.\\n  -A, --action=[NAME=]Text...\\n";
    struct Case {
        const char* name;
        const char* then;
        Outcome outcome;
        double clickLimit;
    };
    const Case cases[] = {
        {"no answer", "exec sleep 30", Outcome::NotShown, 1.0},
        {"never closed", "echo 42; exec sleep 30", Outcome::Closed, 1.0},
        // As notify-send does without a session bus: it says so and then waits for ever.
        {"a complaint instead of an id", "echo 'Could not connect: No such file or directory'; exec sleep 30",
         Outcome::NotShown, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velkar_test::ScratchDir dir;
        Presenter::Config config;
        config.program = FakeProgram(dir, withActions, c.then);
        config.answerLimit = 0.5;
        config.clickLimit = c.clickLimit;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Presenter::Present(Notification{}, config), c.outcome);
        // Well before the program's own 30 s: it was ended, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    }
}
