#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/PrefsFile.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace PlayerPrefs = engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

std::string LabelFor(int32_t n) { return "state " + std::to_string(n) + " \xF0\x9F\x8E\x88\xE2\x9C\xA8"; }

// Every key the writer saves describes the same n.
void ExpectConsistent(const engine::PrefsEntries& entries, int32_t n, const std::string& what) {
    auto intOf = [&](const char* key) {
        const auto it = entries.find(key);
        return it == entries.end() ? INT32_MIN : std::get<int32_t>(it->second);
    };
    const auto label = entries.find("label");
    EXPECT_EQ(intOf("counter"), n) << what;
    EXPECT_EQ(intOf("copy"), n) << what;
    EXPECT_EQ(intOf("negated"), -n) << what;
    ASSERT_NE(label, entries.end()) << what;
    EXPECT_EQ(std::get<std::string>(label->second), LabelFor(n)) << what;
}

TEST(PlayerPrefsDurability, WriterKilledAtAnyMomentLeavesOneCompleteEarlierState) {
    const std::string tool = std::string(VELKAR_TOOLS_DIR) + "/prefs_writer";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    velkar_test::ScratchDir dir;
    const std::string path = dir.File("prefs.json");

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A save takes a few milliseconds (four fsyncs), so this spreads the kills over several saves.
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);

    int32_t last = 0;
    int32_t lastCopy = -1;
    // On a loaded machine fewer saves fit between the kills, so it goes on for more rounds until
    // enough saves were made, up to a bound.
    for (int round = 0; round < 600 && (round < 150 || last < 75); ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        pid_t pid = 0;
        std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>(path.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ready[1]);
        ASSERT_EQ(spawned, 0);
        // Most kills wait for the saving loop; a few land while the store is still being opened.
        bool gotReady = true;
        if (round % 10 != 0) {
            pollfd readable{ready[0], POLLIN, 0};
            char line[8] = {};
            gotReady = ::poll(&readable, 1, 30000) == 1 && ::read(ready[0], line, sizeof line) > 0;
        }
        ::close(ready[0]);
        if (!gotReady) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            FAIL() << "the writer was not ready within 30 s, round " << round;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

        if (!fs::exists(path)) {
            ASSERT_EQ(last, 0) << "the file vanished after round " << round;
            continue;
        }
        engine::Log::Capture log;
        PlayerPrefs::Open(path);
        const int32_t n = PlayerPrefs::GetInt("counter", -1);
        PlayerPrefs::Close();
        EXPECT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines().front().text;

        const engine::PrefsFileRead main = engine::ReadPrefsFile(path);
        ASSERT_EQ(main.state, engine::PrefsFileRead::State::Good) << "round " << round;
        ExpectConsistent(main.entries, n, "main file, round " + std::to_string(round));
        EXPECT_GE(n, last) << "round " << round;

        // The copy follows the main file, so it is a complete state no newer than the main one,
        // and it never goes back either.
        const engine::PrefsFileRead copy = engine::ReadPrefsFile(path + ".bak");
        if (copy.state == engine::PrefsFileRead::State::Missing && lastCopy < 0) {
            last = n;
            continue;
        }
        ASSERT_EQ(copy.state, engine::PrefsFileRead::State::Good) << "round " << round;
        const int32_t copyN = std::get<int32_t>(copy.entries.at("counter"));
        EXPECT_LE(copyN, n) << "round " << round;
        EXPECT_GE(copyN, lastCopy) << "round " << round;
        ExpectConsistent(copy.entries, copyN, "copy, round " + std::to_string(round));
        lastCopy = copyN;
        last = n;
    }
    // The kills must have landed while saves were happening, not only before the first one.
    EXPECT_GE(last, 75);
    RecordProperty("saves", last);
}

} // namespace
