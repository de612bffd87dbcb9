#include "platform/sdk/LocalSdks.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/sdk/EventsFile.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using engine::sdk::DependencyStatus;
using engine::sdk::LocalSdkConfig;
using engine::sdk::LocalSdks;
using velkar_test::ScratchDir;

namespace {

// Parsing throws on a line that is not whole JSON, so a torn write fails the calling test here. A
// file that cannot be opened gives an empty list, which is why callers check the count before they
// index.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Zero delays keep the tests quick; a test about timing sets its own. The events file sits one
// folder down, in "state", which lets a test block it by putting a plain file at that name.
LocalSdkConfig Config(const ScratchDir& dir) {
    LocalSdkConfig config;
    config.eventsFile = dir.File("state/events.jsonl");
    config.dependencyCheckDelay = 0ms;
    config.tokenDelay = 0ms;
    config.socialAppId = "000000000000001";
    return config;
}

} // namespace

TEST(LocalSdksTest, DependencyCheckReportsItsStatusFromAWorkerAfterTheDelay) {
    ScratchDir dir;
    // Each pass builds its own LocalSdks, and the end of the pass destroys it before the next one
    // is installed.
    for (DependencyStatus status : {DependencyStatus::Available, DependencyStatus::UnavailableUpdaterequired}) {
        LocalSdkConfig config = Config(dir);
        config.dependencyCheckDelay = 50ms;
        config.dependencyStatus = status;
        LocalSdks sdks(config);
        // StatusNamesRoundTrip counts the statuses from 0, so -1 stands for a callback that never
        // ran.
        std::atomic<int> reported{-1};
        std::thread::id reporter;
        const auto asked = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point answered;
        engine::sdk::Analytics()->CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            reporter = std::this_thread::get_id();
            answered = std::chrono::steady_clock::now();
            // Stored last on purpose: reporter and answered are plain variables, and a reader that
            // sees this atomic value also sees the writes made before it.
            reported = static_cast<int>(s);
        });
        ASSERT_TRUE(sdks.WaitForWorkers(std::chrono::seconds(30)));
        // Reads the atomic before the two plain variables below, which makes their values visible
        // to this thread.
        EXPECT_EQ(reported, static_cast<int>(status));
        EXPECT_NE(reporter, std::this_thread::get_id());
        EXPECT_GE(answered - asked, 50ms);
    }
}

// Leaving stops a pending check at once: its notice never comes, and nothing waits out the delay.
TEST(LocalSdksTest, LeavingDropsPendingNoticesWithoutWaiting) {
    ScratchDir dir;
    std::atomic<bool> called{false};
    const auto start = std::chrono::steady_clock::now();
    {
        LocalSdkConfig config = Config(dir);
        // Far longer than the 30 s allowed below, so a destructor that waited out the delay could
        // not pass.
        config.dependencyCheckDelay = 600s;
        LocalSdks sdks(config);
        engine::sdk::Analytics()->CheckAndFixDependenciesAsync([&](DependencyStatus) { called = true; });
        // False because the check is still pending after 20 ms; the closing brace then destroys
        // the SDKs with that check outstanding.
        EXPECT_FALSE(sdks.WaitForWorkers(20ms));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::sdk::Analytics(), nullptr) << "uninstalled";
}

TEST(LocalSdksTest, EventsAreAppendedAsFlushedJsonLinesServiceByService) {
    ScratchDir dir;
    LocalSdks sdks(Config(dir));
    // Seven of these calls try to record something and five lines are expected: the social event
    // before Init and the analytics event after collection is switched off leave no trace, while
    // Init and Connect each record a line of their own.
    engine::sdk::Analytics()->LogEvent("game_started");
    engine::sdk::Social()->LogAppEvent("before_init");
    engine::sdk::Social()->Init();
    engine::sdk::Social()->LogAppEvent("fb_mobile_activate_app");
    engine::sdk::InstallAttribution()->GetInstance("KEY").Connect();
    engine::sdk::InstallAttribution()->GetInstance("KEY").SendEvent("App Open");
    engine::sdk::Analytics()->SetAnalyticsCollectionEnabled(false);
    engine::sdk::Analytics()->LogEvent("not_collected");

    // Read while the SDKs are still up: every line is on disk as soon as it is written.
    const auto lines = ReadLines(sdks.Config().eventsFile);
    // Pairs of service and event name, in the order of the calls, since all services share one
    // file.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"analytics", "game_started"},          {"social", "sdk_initialised"},
        {"social", "fb_mobile_activate_app"},   {"installAttribution", "sdk_connected"},
        {"installAttribution", "App Open"},
    };
    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        EXPECT_EQ(line.at("service"), expected[i].first);
        EXPECT_EQ(line.at("name"), expected[i].second);
        EXPECT_EQ(line.at("parameters"), nlohmann::json::object());
        const std::string time = line.at("time");
        // A UTC time with milliseconds in ISO 8601 form: 10 characters of date, the T, 12 of time
        // and the Z make 24.
        EXPECT_EQ(time.size(), 24u) << time;
        EXPECT_EQ(time.back(), 'Z');
    }
}

TEST(LocalSdksTest, EventsFromManyThreadsStayWholeLines) {
    ScratchDir dir;
    LocalSdks sdks(Config(dir));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run. Four threads with 200 events each give the 800 lines expected below.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) engine::sdk::Analytics()->LogEvent("e" + std::to_string(t));
        });
    }
    // All writers must be finished before the file is read, or the count would depend on timing.
    for (std::thread& thread : threads) thread.join();
    const auto lines = ReadLines(sdks.Config().eventsFile); // a torn line would not parse
    EXPECT_EQ(lines.size(), 800u);
}

// A long play keeps the newest events and the batch before them, in order, and no more.
TEST(LocalSdksTest, AFullEventsFileIsRotatedKeepingOneOlderFile) {
    ScratchDir dir;
    const std::string path = dir.File("events.jsonl");
    {
        // A limit of 1000 bytes is small enough for 30 events to overflow it more than once. The
        // scope ends the writer before the files are read.
        engine::sdk::EventsFile events(path, 1000);
        for (int i = 0; i < 30; ++i) events.Append("analytics", "e" + std::to_string(i));
    }
    std::vector<std::string> names;
    // The ".1" file holds the older batch, so reading it first puts the names in the order they
    // were written.
    for (const std::string& file : {path + ".1", path}) {
        for (const auto& line : ReadLines(file)) names.push_back(line.at("name"));
    }
    ASSERT_FALSE(names.empty());
    EXPECT_LT(names.size(), 30u) << "the oldest rotated away";
    EXPECT_EQ(names.back(), "e29");
    for (std::size_t i = 1; i < names.size(); ++i) {
        // Compares the numbers behind the "e": after "e11" only "e12" passes, so a lost event or
        // one present in both files shows up.
        EXPECT_EQ(std::stoi(names[i].substr(1)), std::stoi(names[i - 1].substr(1)) + 1) << "no gap, no repeat";
    }
    // The 200 bytes above the limit leave room for a last line that crosses it.
    EXPECT_LT(std::filesystem::file_size(path + ".1"), 1200u);
}

// The folder cannot hold the file: said once, and the events flow again once it can.
TEST(LocalSdksTest, AnEventsFileThatCannotBeOpenedIsLoggedOnceAndNothingBreaks) {
    ScratchDir dir;
    // With a plain file named "state", opening anything below it fails with the system's "Not a
    // directory", the text expected in the log.
    velkar_test::WriteBytes(dir.File("state"), "a file where the folder should be");
    engine::Log::Capture log;
    LocalSdks sdks(Config(dir));
    engine::sdk::Analytics()->LogEvent("one");
    engine::sdk::Analytics()->LogEvent("two");
    // Two events failed but only the first is reported; the second is merely counted.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsPart("The events file " + dir.File("state/events.jsonl") +
                                 " cannot be written: it cannot be opened (Not a directory)"));

    // Once the blocking file is gone the next event can be written without restarting the SDKs.
    // The recovery message counts "one" and "two" as lost, and neither is written afterwards.
    std::filesystem::remove(dir.File("state"));
    engine::sdk::Analytics()->LogEvent("three");
    EXPECT_TRUE(log.Contains("The events file " + dir.File("state/events.jsonl") + " is written again; 2 events were lost"));
    const auto lines = ReadLines(dir.File("state/events.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].at("name"), "three");
}

// A full disk costs one error line, not one per event (a long play sends hundreds), and no torn
// line; the events go on once there is room.
TEST(LocalSdksTest, AFullDiskIsLoggedOnceUntilThereIsRoomAgain) {
    ScratchDir dir;
    const std::string path = dir.File("events.jsonl");
    engine::sdk::EventsFile events(path);
    events.Append("analytics", "before");
    engine::Log::Capture log;
    {
        // Leaves 150 bytes beyond the "before" line, enough for event_0 but far too little for 50
        // events. The limit is lifted at the end of the scope.
        velkar_test::FileSizeLimit full(std::filesystem::file_size(path) + 150);
        for (int i = 0; i < 50; ++i) events.Append("analytics", "event_" + std::to_string(i));
    }
    // Taken before "after" is appended, because that write succeeds and logs the recovery message
    // as well.
    const auto failed = log.Lines();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].text, "The events file " + path + " cannot be written: writing it failed (File too large); events are lost until it can");
    events.Append("analytics", "after");
    const auto lines = ReadLines(path); // a torn line would not parse
    // At least "before", "event_0" and "after" must be there, which also keeps the subtraction
    // below from wrapping.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().at("name"), "before");
    EXPECT_EQ(lines[1].at("name"), "event_0");
    EXPECT_EQ(lines.back().at("name"), "after");
    // All lines but "before" and "after" are events that fitted under the limit. With 3 lines, 1
    // was kept and the message must say 49 were lost.
    const std::size_t kept = lines.size() - 2;
    EXPECT_TRUE(log.Contains("The events file " + path + " is written again; " + std::to_string(50 - kept) + " events were lost"));
}

// The usage-analytics start, the attribution start and the social SDK without an id: what a
// reader of the file sees, and never a key or the customer id.
TEST(LocalSdksTest, StartsAreRecordedWithoutKeysOrIdentifiers) {
    ScratchDir dir;
    LocalSdkConfig config = Config(dir);
    config.socialAppId.clear();
    engine::Log::Capture log;
    LocalSdks sdks(config);
    engine::sdk::UsageAnalyticsBuilder(*engine::sdk::UsageAnalytics())
        .WithCaptureUncaughtExceptions(true)
        .WithLogLevel(engine::sdk::UsageLogLevel::Verbose)
        .Build("SECRETUSAGEKEY000001");
    engine::sdk::UsageAnalyticsBuilder(*engine::sdk::UsageAnalytics()).Build("");
    auto* attribution = engine::sdk::Attribution();
    attribution->SetCustomerUserId("customer-id-secret");
    attribution->SetDevKey("SecretDevKey0000000001");
    attribution->SetAppId("com.example.velkar");
    attribution->Init("SecretDevKey0000000001", "AppsFlyerTrackerCallbacks");
    // Differs from the key given to SetDevKey, so this start is refused with a log message and
    // adds no line.
    attribution->Init("OtherKey", "AppsFlyerTrackerCallbacks");
    engine::sdk::Social()->Init();
    EXPECT_FALSE(engine::sdk::Social()->IsInitialized());

    const auto lines = ReadLines(config.eventsFile);
    // Only the first usage-analytics start and the first attribution start leave a line; the other
    // starts are refused and show up in the log instead.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("name"), "session_started");
    EXPECT_EQ(lines[0].at("parameters"),
              (nlohmann::json{{"crashReporting", true}, {"logEnabled", false}, {"logLevel", 2}, {"messaging", false}}));
    EXPECT_EQ(lines[1].at("service"), "attribution");
    EXPECT_EQ(lines[1].at("parameters").at("callbackObject"), "AppsFlyerTrackerCallbacks");
    EXPECT_TRUE(log.ContainsPart("Usage analytics SDK: no API key"));
    EXPECT_TRUE(log.ContainsPart("Attribution SDK: no developer key, or not the one set"));
    EXPECT_TRUE(log.ContainsPart("Social SDK: no application id"));

    const std::string text = velkar_test::ReadBytes(config.eventsFile);
    // The search is case-sensitive, so "SECRET" finds the usage key and "Secret" the developer
    // key. Fragments also catch a key that was written only in part.
    for (const std::string secret : {"SECRET", "Secret", "customer-id-secret"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }
}

TEST(LocalSdksTest, StatusNamesRoundTrip) {
    // Relies on the statuses being numbered from 0 without gaps and on UnavailableOther being the
    // last; a status added after it would go untested.
    for (int i = 0; i <= static_cast<int>(DependencyStatus::UnavailableOther); ++i) {
        const auto status = static_cast<DependencyStatus>(i);
        EXPECT_EQ(engine::sdk::StatusFromName(engine::sdk::StatusName(status)), status);
    }
    // Names are matched exactly, so the lower-case spelling gives no value instead of a default.
    EXPECT_FALSE(engine::sdk::StatusFromName("available").has_value());
}
