/*
 * Follows FirebaseManager from its start to the events it sends, the push lines it logs and its
 * next-day event. Initialize starts a dependency check on a worker, and its result counts only
 * once an engine frame has applied it, so the tests wait for workers and then step. What was sent
 * is read from the recorded events, what was only reported from the log capture. The next-day
 * tests also set the clock, the time zone and the stored preferences before each start, because
 * the outcome depends on all three.
 */
#include "services/FirebaseManager.h"

#include "services/ServicesFixture.h"
#include "support/LocalZone.h"

#include "core/DateTimeCode.h"
#include "platform/log/Log.h"

#include <optional>

using velkar::FirebaseManager;
using velkar_test::LocalZone;
using Strings = std::vector<std::string>;

namespace {

class FirebaseManagerTest : public velkar_test::ServicesTest {};

} // namespace

// Before readiness every event is lost (CustomEvent still logs it); readiness is applied by a frame.
TEST_F(FirebaseManagerTest, EventsBeforeReadinessAreLoggedAndDroppedThenSent) {
    Install();
    engine::Log::Capture log;
    FirebaseManager::CustomEvent("Rate_I_like");
    FirebaseManager::GameStartedEvent();
    FirebaseManager::LevelCompletedEvent(3);
    EXPECT_TRUE(log.Contains("Firebase CustomEvent: Rate_I_like"));

    FirebaseManager::Initialize();
    ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_FALSE(FirebaseManager::FirebaseIsReady.load()) << "the notice waits for the main thread";
    // Falls in the gap between the finished check and the frame that applies it, so it is lost as
    // well: game_started appears only once below, from the later call.
    FirebaseManager::GameStartedEvent();
    engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(FirebaseManager::FirebaseIsReady.load());

    FirebaseManager::CustomEvent("Rate_I_like");
    FirebaseManager::LevelCompletedEvent(0);
    FirebaseManager::NotifactionOpenedEvent("3days");
    FirebaseManager::GameStartedEvent();
    // The exact list shows that early events are dropped and not queued: level_3_completed from
    // before readiness is missing.
    EXPECT_EQ(Names("analytics"), (Strings{"Rate_I_like", "level_0_completed", "notification_opened_3days", "game_started"}));
    // One line for the dropped call and one for the sent call: the log line does not depend on
    // readiness.
    EXPECT_EQ(log.Count("Firebase CustomEvent: Rate_I_like"), 2u);
    for (const char* silent : {"level_0_completed", "notification_opened_3days", "game_started"}) {
        EXPECT_FALSE(log.ContainsPart(silent)) << silent;
    }
}

TEST_F(FirebaseManagerTest, AFailedCheckLeavesTheGameWithoutAnalyticsOrPushHandlers) {
    engine::sdk::LocalSdkConfig config = Config();
    config.dependencyStatus = engine::sdk::DependencyStatus::UnavailableUpdaterequired;
    Install(config);
    engine::Log::Capture log;
    FirebaseManager::Initialize();
    Settle();
    EXPECT_FALSE(FirebaseManager::FirebaseIsReady.load());
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableUpdaterequired"));

    FirebaseManager::Initialize(); // the check is not repeated
    // Delivered after the failed check to show that no handler was attached: the log must hold no
    // "Received" line.
    sdks->DeliverPushMessage({"sender-7", "hello"});
    Settle();
    FirebaseManager::CustomEvent("Rate_Do_You_Like");
    FirebaseManager::LevelCompletedEvent(0);
    EXPECT_TRUE(log.Contains("Firebase CustomEvent: Rate_Do_You_Like"));
    EXPECT_FALSE(log.ContainsPart("Received"));
    // Still one line after the second Initialize, which shows that the failure is not reported
    // again.
    EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies: UnavailableUpdaterequired"), 1u);
    EXPECT_TRUE(Names("analytics").empty());
}

// The push notices only write log lines, on the main thread; the token, a credential, shows redacted.
TEST_F(FirebaseManagerTest, PushNoticesAreLoggedWithTheTokenRedacted) {
    Install();
    engine::Log::Capture log;
    StartReady();
    ASSERT_TRUE(sdks->WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_FALSE(log.ContainsPart("Received Registration Token")) << "not before a frame applies it";
    engine.Step(1.0f / 60.0f);
    const std::string token = sdks->PushToken();
    ASSERT_EQ(token.size(), 64u);
    EXPECT_TRUE(log.Contains("Received Registration Token: " + token.substr(0, 6) + "... (64 characters)"));
    // The first 6 characters are shown on purpose, so the search uses 12: it passes the redacted
    // line and catches one that gives away twice as much or more.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(token.substr(0, 12)), std::string::npos);

    sdks->DeliverPushMessage({"sender-42", "your gems are waiting"});
    Settle();
    EXPECT_TRUE(log.Contains("Received a new message from: sender-42"));
    // A token shorter than the 6 characters shown appears whole, with its true length.
    EXPECT_EQ(FirebaseManager::RedactedToken("abc"), "abc... (3 characters)");
}

// Sent once per installation, when the game opens on a later local calendar day than the first
// entry, however little time that is; the marker goes in before the event.
TEST_F(FirebaseManagerTest, NextDayEventOnALaterLocalDayOnly) {
    // Day borders depend on the zone, so it is fixed here to keep the cases around midnight the
    // same on each machine.
    LocalZone zone(LocalZone::Central);
    struct Case {
        std::optional<std::string> firstEntry; // local time, or a stored text as it is
        // True stores the time as DateTimeCode text; false stores the text unchanged, which is how
        // the unreadable "yesterday" gets in.
        bool storedAsCode;
        const char* now;
        bool sent;
    };
    // Calendar days decide, not hours: the second row spans almost 24 hours within one day and
    // sends nothing, while the third sends after 40 minutes across midnight.
    const Case cases[] = {
        {"2027-01-05T10:00:00", true, "2027-01-05T10:00:00", false}, // the first launch itself
        {"2027-01-05T00:00:05", true, "2027-01-05T23:59:59", false},
        {"2027-01-05T23:30:00", true, "2027-01-06T00:10:00", true},  // 40 minutes, but the next day
        {"2027-01-05T10:00:00", true, "2027-03-01T08:00:00", true},
        {"2027-01-05T10:00:00", true, "2027-01-04T10:00:00", false}, // the clock went back
        {std::nullopt, false, "2027-01-06T10:00:00", false},         // no first entry: now instead
        {"yesterday", false, "2027-01-06T10:00:00", false},
    };
    for (const Case& c : cases) {
        const std::string label = c.firstEntry.value_or("(none)") + " -> " + c.now;
        // Each case gets its own preferences file, numbered by its place in the array, and an
        // empty events file. Without that, the marker or the event of an earlier case would decide
        // the later ones.
        engine::PlayerPrefs::Close();
        std::filesystem::remove(dir.File("events.jsonl"));
        engine::PlayerPrefs::Open(dir.File(std::to_string(&c - cases) + "-prefs.json"));
        FirebaseManager::ResetForNewProcess();
        if (c.firstEntry) {
            engine::PlayerPrefs::SetString(FirebaseManager::TimeOfFirstEntryKey,
                                           c.storedAsCode ? velkar::DateTimeCode::ToText(*engine::Clock::ParseLocal(*c.firstEntry))
                                                          : *c.firstEntry);
        }
        // The clock has to stand at the case's time before StartReady, since the day is compared
        // during that start.
        engine::Clock::StartAt(*engine::Clock::ParseLocal(c.now));
        Install();
        engine::Log::Capture log;
        StartReady();
        EXPECT_EQ(Names("analytics") == Strings{"next_day_login"}, c.sent) << label;
        // Marker and event go together: a start that sends nothing must not store the marker, or
        // the event could not be sent on a later day.
        EXPECT_EQ(engine::PlayerPrefs::HasKey(FirebaseManager::NextDayEventKey), c.sent) << label;
        if (c.sent) {
            EXPECT_EQ(engine::PlayerPrefs::GetString(FirebaseManager::NextDayEventKey), "aaa");
        }
        // Only a stored text that cannot be read is logged; a missing first entry passes without
        // this line.
        EXPECT_EQ(log.ContainsPart("TimeOfFirstEntry is not a date-time code"), c.firstEntry && !c.storedAsCode)
            << label;
    }
}

// Once the marker is stored, no later start sends it again, whatever the dates.
TEST_F(FirebaseManagerTest, NextDayEventIsSentOncePerInstallation) {
    LocalZone zone(LocalZone::Central);
    engine::PlayerPrefs::SetString(FirebaseManager::TimeOfFirstEntryKey,
                                   velkar::DateTimeCode::ToText(*engine::Clock::ParseLocal("2027-01-05T10:00:00")));
    // Preferences and events are kept between the rounds, unlike in the test above. The first
    // start sends the event; the other two are also on later days, so only the stored marker holds
    // them back.
    for (const char* now : {"2027-01-06T09:00:00", "2027-01-07T09:00:00", "2028-06-01T12:00:00"}) {
        FirebaseManager::ResetForNewProcess();
        engine::Clock::StartAt(*engine::Clock::ParseLocal(now));
        Install();
        StartReady();
    }
    EXPECT_EQ(Names("analytics"), Strings{"next_day_login"});
}
