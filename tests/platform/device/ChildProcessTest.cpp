#include "platform/device/ChildProcess.h"

#include "platform/files/WritableFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/sdk/EventsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

using velkar_test::ReadBytes;
using velkar_test::ScratchDir;

// A reminder's or a link's helper program starts while the game writes its log, its events and a
// recording: it gets none of them, so it can neither write into them nor keep them from being
// rotated away; nor any file the game itself was handed.
TEST(ChildProcess, AChildHoldsNoneOfTheGamesFiles) {
    ScratchDir dir;
    const std::string logFile = dir.File("velkar.log");
    const std::string eventsFile = dir.File("events.jsonl");
    const std::string recording = dir.File("play.txt");
    engine::Log::SetStderr(false);
    engine::Log::SetFile(logFile);
    engine::Log::Info("the log is open");
    engine::sdk::EventsFile events(eventsFile);
    events.Append("analytics", "game_started");
    engine::Files::WritableFile record;
    ASSERT_EQ(record.Open(recording, engine::Files::WritableFile::Mode::Truncate), "");
    // And a file whatever started the game handed it, open across exec, as a script's lock is.
    const std::string handed = dir.File("handed-down.lock");
    const int handedFd = ::open(handed.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(handedFd, 0);

    const std::string listing = dir.File("listing");
    std::atomic<bool> succeeded{false};
    const std::string error = engine::ChildProcess::Start(
        {"sh", "-c", "ls -l /proc/$$/fd/ > \"$0\"", listing}, [&succeeded](bool ok) { succeeded = ok; });
    ASSERT_EQ(error, "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(30.0));
    engine::Log::SetFile("");
    engine::Log::SetStderr(true);
    ::close(handedFd);
    ASSERT_TRUE(succeeded);

    const std::string open = ReadBytes(listing);
    ASSERT_NE(open.find(" 1 -> " + listing), std::string::npos) << "the listing names the files open\n" << open;
    for (const std::string& file : {logFile, eventsFile, recording, handed}) {
        EXPECT_EQ(open.find(file), std::string::npos) << file << "\n" << open;
    }
}

// The game ignores SIGPIPE; a program it starts must not inherit that, or a helper writing into a
// closed pipe would spin on errors instead of ending as it expects to.
TEST(ChildProcess, AChildStartsWithTheSignalsAProgramExpects) {
    ScratchDir dir;
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    sigset_t pipe, maskBefore;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipe, &maskBefore), 0);

    // SigIgn and SigBlk of /proc/PID/status are masks in hex, bit 12 for SIGPIPE.
    const std::string script = "grep -E '^Sig(Ign|Blk)' /proc/self/status";
    const std::string started = dir.File("started");
    std::string read;
    std::mutex mutex;
    engine::ChildProcess::Reading reading;
    reading.onLine = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        read += line + "\n";
    };
    ASSERT_EQ(engine::ChildProcess::Start({"sh", "-c", script + " > \"$0\"", started}), "");
    ASSERT_EQ(engine::ChildProcess::StartReading({"sh", "-c", script}, reading), "");
    const bool ended = engine::ChildProcess::WaitForAll(30.0);
    ::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
    ::sigaction(SIGPIPE, &before, nullptr);
    ASSERT_TRUE(ended);

    std::lock_guard lock(mutex);
    for (const std::string& listing : {ReadBytes(started), read}) {
        ASSERT_NE(listing.find("SigBlk"), std::string::npos) << listing;
        for (const char* field : {"SigIgn:\t", "SigBlk:\t"}) {
            const std::size_t at = listing.find(field);
            ASSERT_NE(at, std::string::npos) << listing;
            const unsigned long long mask = std::strtoull(listing.c_str() + at + 8, nullptr, 16);
            EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << field << listing;
        }
    }
}
