#include "platform/device/ChildProcess.h"

#include "platform/files/WritableFile.h"
#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/sdk/EventsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using velkar_test::ReadBytes;
using velkar_test::ScratchDir;

// A reminder's or a link's helper program starts while the game writes its log, its events and a
// recording: it gets none of them, so it can neither write into them nor keep them from being
// rotated away.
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

    const std::string listing = dir.File("listing");
    std::atomic<bool> succeeded{false};
    const std::string error = engine::ChildProcess::Start(
        {"sh", "-c", "ls -l /proc/$$/fd/ > \"$0\"", listing}, [&succeeded](bool ok) { succeeded = ok; });
    ASSERT_EQ(error, "");
    ASSERT_TRUE(engine::ChildProcess::WaitForAll(30.0));
    engine::Log::SetFile("");
    engine::Log::SetStderr(true);
    ASSERT_TRUE(succeeded);

    const std::string open = ReadBytes(listing);
    ASSERT_NE(open.find(" 1 -> " + listing), std::string::npos) << "the listing names the files open\n" << open;
    for (const std::string& file : {logFile, eventsFile, recording}) {
        EXPECT_EQ(open.find(file), std::string::npos) << file << "\n" << open;
    }
}
