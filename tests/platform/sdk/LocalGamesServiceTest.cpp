#include "platform/sdk/LocalGamesService.h"

#include "platform/log/Log.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LeaderboardOverlay.h"
#include "platform/ui/Overlay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using engine::sdk::LeaderboardEntry;
using engine::sdk::LocalGamesService;
using engine::sdk::LocalGamesServiceConfig;
using velkar_test::ScratchDir;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Board = "TESTGAMESIDS000013";
constexpr std::string_view Achievement = "TESTGAMESIDS000011";

// The state file sits in a "data" subfolder that this helper does not create, so a first accepted
// report also covers making the folder. Zero delays keep the tests quick but do not make the calls
// synchronous: the wait for the workers is still needed before a result is read.
LocalGamesServiceConfig Config(const ScratchDir& dir) {
    LocalGamesServiceConfig config;
    config.stateFile = dir.File("data/games-service.json");
    config.appId = "000000000001";
    config.playerName = "Ada";
    config.signInDelay = 0ms;
    config.reportDelay = 0ms;
    return config;
}

// What a notice said and on which thread, written by the worker and read after the wait.
struct Answer {
    // Stays -1 until the notice arrives, so a test can tell a refusal (0) from a call that was
    // never answered.
    std::atomic<int> result{-1};
    // A plain field, written before the atomic result is stored. A reader that has seen the result
    // therefore also sees the thread, so keep that order in the notice.
    std::thread::id thread;
    // The returned function holds a pointer to this Answer, so the object must stay in place until
    // the wait for the workers is over.
    engine::sdk::GamesServiceSdk::Completion Notice() {
        return [this](bool success) {
            thread = std::this_thread::get_id();
            result = success ? 1 : 0;
        };
    }
};

// Initialising comes first because activation works on the configuration handed over there.
// Signing in without this step fails, which the first test relies on.
void Activate(LocalGamesService& service) {
    service.InitializeInstance(service.DefaultClientConfiguration());
    service.Activate();
}

// Runs the whole sequence up to a confirmed sign-in. A failed ASSERT in here returns from the
// helper only, so the calling test carries on with the failure recorded.
void SignIn(LocalGamesService& service) {
    Activate(service);
    Answer answer;
    service.Authenticate(answer.Notice());
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    ASSERT_EQ(answer.result, 1);
}

// Sorted because a directory iterator gives its entries in no set order, and the tests compare
// whole lists. The folder must exist, or the iterator throws.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the order in which the items were drawn, which lets a test read neighbouring texts as the
// cells of a row.
std::vector<std::string> Texts(const engine::DrawList& list) {
    std::vector<std::string> texts;
    for (const engine::ScreenItem& item : list.screen) {
        if (item.kind == engine::ScreenItem::Kind::Text) texts.push_back(item.text);
    }
    return texts;
}

// Matches a whole text, not a part of one: "1" is not found in "1,500".
bool Has(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

// The sign-in answers from a worker once its delay has passed, with the configured outcome; one
// asked for before the service was activated, or by a game without its application identifier,
// fails whatever the configuration says.
TEST(LocalGamesServiceTest, SignInAnswersFromAWorkerAfterTheDelayWithTheConfiguredOutcome) {
    ScratchDir dir;
    struct Case {
        bool fails;
        bool activate;
        bool hasAppId;
        bool signedIn;
    };
    // The fields are fails, activate, hasAppId and signedIn. Only the first case succeeds; each of
    // the others spoils one condition: the configured outcome, the activation, or the application
    // identifier.
    for (const Case c : {Case{false, true, true, true}, Case{true, true, true, false}, Case{false, false, true, false},
                         Case{false, true, false, false}}) {
        LocalGamesServiceConfig config = Config(dir);
        config.signInFails = c.fails;
        if (!c.hasAppId) config.appId.clear();
        config.signInDelay = 40ms;
        LocalGamesService service(config);
        engine::Log::Capture log;
        if (c.activate) Activate(service);
        Answer answer;
        // Taken before the call so that the measured span covers the full delay. Only a lower
        // bound is checked, since a busy machine can make the answer later but not earlier than 40
        // ms.
        const auto asked = std::chrono::steady_clock::now();
        service.Authenticate(answer.Notice());
        EXPECT_FALSE(service.SignedIn());
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_GE(std::chrono::steady_clock::now() - asked, 40ms);
        EXPECT_EQ(answer.result, c.signedIn ? 1 : 0) << c.fails << c.activate;
        // The result was read just above, which makes the thread written by the worker visible
        // here.
        EXPECT_NE(answer.thread, std::this_thread::get_id());
        EXPECT_EQ(service.SignedIn(), c.signedIn);
        // A missing application identifier leaves the service unactivated even though Activate was
        // called, so this message is expected in both cases. The next check tells them apart, as
        // only the activation itself complains of the identifier.
        EXPECT_EQ(log.ContainsPart("before the service was activated"), !c.activate || !c.hasAppId);
        EXPECT_EQ(log.ContainsPart("no application identifier"), c.activate && !c.hasAppId);
    }
}

// On an engine's clock, as in a play on a fixed step, the sign-in and the reports answer at the
// frames that reach their delays, however little wall time those frames took.
TEST(LocalGamesServiceTest, OnAnEnginesClockTheAnswersComeAtTheFramesThatReachTheirDelays) {
    ScratchDir dir;
    engine::Engine clock;
    LocalGamesServiceConfig config = Config(dir);
    config.signInDelay = 400ms; // 24 frames of 1/60 s
    config.reportDelay = 50ms;  // 3 frames
    LocalGamesService service(config, &clock);
    Activate(service);
    Answer signIn;
    service.Authenticate(signIn.Notice());
    for (int frame = 1; frame <= 23; ++frame) {
        clock.Step(1.0f / 60.0f);
        ASSERT_FALSE(service.SignedIn()) << "frame " << frame;
    }
    clock.Step(1.0f / 60.0f);
    EXPECT_TRUE(service.SignedIn());
    EXPECT_EQ(signIn.result, 1);
    Answer report;
    service.ReportProgress(Achievement, 100.0, report.Notice());
    clock.Step(1.0f / 60.0f);
    clock.Step(1.0f / 60.0f);
    EXPECT_EQ(report.result, -1);
    clock.Step(1.0f / 60.0f);
    EXPECT_EQ(report.result, 1);
    EXPECT_NE(report.thread, std::this_thread::get_id()) << "answered from the service's own thread";
}

// Answers still to come wait in one queue: a burst of reports holds no thread of its own each.
TEST(LocalGamesServiceTest, ReportsWaitingForTheirAnswersShareOneThread) {
    ScratchDir dir;
    LocalGamesServiceConfig config = Config(dir);
    config.reportDelay = 600'000ms;
    LocalGamesService service(config);
    SignIn(service);
    const auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
        return count;
    };
    const std::size_t before = threads();
    for (int i = 0; i < 300; ++i) service.ReportScore(i, Board, {});
    EXPECT_LE(threads(), before + 1);
}

// Reports before a sign-in are refused and change nothing; afterwards progress is kept per
// identifier, only grows and stops at 100, and scores rank best first, an earlier equal score first.
TEST(LocalGamesServiceTest, ReportsNeedASignInThenKeepProgressAndRankScores) {
    ScratchDir dir;
    LocalGamesServiceConfig config = Config(dir);
    LocalGamesService service(config);
    Activate(service);
    Answer refusedProgress, refusedScore;
    service.ReportProgress(Achievement, 50.0, refusedProgress.Notice());
    service.ReportScore(100, Board, refusedScore.Notice());
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_EQ(refusedProgress.result, 0);
    EXPECT_EQ(refusedScore.result, 0);
    EXPECT_EQ(service.Progress(Achievement), std::nullopt);
    EXPECT_TRUE(service.Scores(Board).empty());
    EXPECT_FALSE(fs::exists(config.stateFile));

    SignIn(service);
    struct Report {
        std::string_view id;
        double percent;
        bool accepted;
        double kept;
    };
    for (const Report r : {Report{Achievement, 2.5, true, 2.5}, Report{Achievement, 1.0, true, 2.5},
                           Report{Achievement, 250.0, true, 100.0}, Report{"TESTGAMESIDS000012", 0.0, true, 0.0},
                           Report{"", 10.0, false, 0.0}, Report{"TESTGAMESIDS000001", -1.0, false, 0.0}}) {
        Answer answer;
        service.ReportProgress(r.id, r.percent, answer.Notice());
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_EQ(answer.result, r.accepted ? 1 : 0) << r.id << " " << r.percent;
        if (r.accepted) {
            EXPECT_EQ(service.Progress(r.id), r.kept) << r.id << " " << r.percent;
        }
    }
    EXPECT_EQ(service.Progress("TESTGAMESIDS000001"), std::nullopt);

    for (const int64_t score : {int64_t{250}, int64_t{9'000'000'000}, int64_t{250}, int64_t{1200}}) {
        Answer answer;
        service.ReportScore(score, Board, answer.Notice());
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_EQ(answer.result, 1);
    }
    const std::vector<LeaderboardEntry> scores = service.Scores(Board);
    ASSERT_EQ(scores.size(), 1u) << "one line per player, with the player's best";
    EXPECT_EQ(scores[0].score, 9'000'000'000);
    EXPECT_EQ(scores[0].player, "Ada");
}

// What the profile reached is in the file after every report, so a new process finds it; the
// file is replaced whole, leaving no temporary file.
TEST(LocalGamesServiceTest, ProgressAndScoresSurviveARestart) {
    ScratchDir dir;
    LocalGamesServiceConfig config = Config(dir);
    config.incrementalSteps = {{std::string(Achievement), 10000}};
    {
        LocalGamesService service(config);
        SignIn(service);
        for (int64_t score = 1; score <= 105; ++score) service.ReportScore(score * 10, Board, {});
        service.ReportProgress("TESTGAMESIDS000001", 2.5, {});
        service.IncrementAchievement(Achievement, 600, {});
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    }
    EXPECT_EQ(FileNames(dir.Path() / "data"), (std::vector<std::string>{"games-service.json"}));

    LocalGamesServiceConfig renamed = config;
    renamed.playerName = "Grace";
    LocalGamesService service(renamed);
    EXPECT_FALSE(service.SignedIn()) << "a new process signs in again";
    EXPECT_EQ(service.Progress("TESTGAMESIDS000001"), 2.5);
    EXPECT_EQ(service.Steps(Achievement), 600);
    std::vector<LeaderboardEntry> scores = service.Scores(Board);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores.front().score, 1050);
    EXPECT_EQ(scores.front().player, "Ada");

    SignIn(service);
    service.ReportScore(5000, Board, {});
    service.IncrementAchievement(Achievement, 600, {});
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    scores = service.Scores(Board);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores.front().player, "Grace");
    EXPECT_EQ(service.Progress(Achievement), 12.0) << "the steps go on from the last process's";
}

// Every report adds its steps: five games of 600 points are 3,000 of 10,000 and of 25,000, and
// one of 10,000 unlocks only the first. The sum stops at the achievement's steps; an
// achievement that is not incremental, or a report before the sign-in, is refused.
TEST(LocalGamesServiceTest, IncrementalAchievementsAddUpTheStepsOfEveryReport) {
    ScratchDir dir;
    LocalGamesServiceConfig config = Config(dir);
    const std::string ten = "TESTGAMESIDS000011", twentyFive = "TESTGAMESIDS000012";
    config.incrementalSteps = {{ten, 10000}, {twentyFive, 25000}};
    LocalGamesService service(config);
    Activate(service);
    Answer early;
    service.IncrementAchievement(ten, 600, early.Notice());
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_EQ(early.result, 0);
    SignIn(service);

    struct Step {
        int games;
        int64_t points;
        double tenPercent;
        double twentyFivePercent;
    };
    for (const Step step : {Step{5, 600, 30.0, 12.0}, Step{1, 10000, 100.0, 52.0}, Step{1, 20000, 100.0, 100.0}}) {
        for (int game = 0; game < step.games; ++game) {
            for (const std::string& id : {ten, twentyFive}) {
                Answer answer;
                service.IncrementAchievement(id, step.points, answer.Notice());
                ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
                EXPECT_EQ(answer.result, 1);
            }
        }
        EXPECT_EQ(service.Progress(ten), step.tenPercent) << step.points;
        EXPECT_EQ(service.Progress(twentyFive), step.twentyFivePercent) << step.points;
    }
    EXPECT_EQ(service.Steps(ten), 10000);
    EXPECT_EQ(service.Steps(twentyFive), 25000);

    engine::Log::Capture log;
    Answer plain, negative;
    service.IncrementAchievement("TESTGAMESIDS000001", 5, plain.Notice());
    service.IncrementAchievement(ten, -5, negative.Notice());
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_EQ(plain.result, 0);
    EXPECT_EQ(negative.result, 0);
    EXPECT_TRUE(log.ContainsPart("TESTGAMESIDS000001 is not an incremental achievement"));
    EXPECT_EQ(service.Progress("TESTGAMESIDS000001"), std::nullopt);
}

// A file of an earlier game is read on: a player listed with every score keeps the best one, at
// most MaxEntries players are kept, and an incremental achievement without steps goes on from the
// progress it had reached.
TEST(LocalGamesServiceTest, AFileOfAnEarlierGameKeepsEachPlayersBestAndItsProgress) {
    ScratchDir dir;
    LocalGamesServiceConfig config = Config(dir);
    config.incrementalSteps = {{std::string(Achievement), 10000}};
    nlohmann::json board = nlohmann::json::array();
    for (const int score : {600, 900, 300, 900, 450}) board.push_back({{"player", "Ada"}, {"score", score}});
    board.push_back({{"player", "Bob"}, {"score", 700}});
    for (int i = 0; i < 120; ++i) board.push_back({{"player", "P" + std::to_string(i)}, {"score", 10 + i}});
    const nlohmann::json file = {{"format", "velkar-games-service"},
                                 {"version", 1},
                                 {"achievements", {{std::string(Achievement), 6.0}}},
                                 {"leaderboards", {{std::string(Board), board}}}};
    fs::create_directories(dir.Path() / "data");
    std::ofstream(config.stateFile) << file.dump();

    LocalGamesService service(config);
    const std::vector<LeaderboardEntry> scores = service.Scores(Board);
    ASSERT_EQ(scores.size(), LocalGamesService::MaxEntries);
    EXPECT_EQ(scores[0].player, "Ada");
    EXPECT_EQ(scores[0].score, 900);
    EXPECT_EQ(scores[1].player, "Bob");
    EXPECT_EQ(std::count_if(scores.begin(), scores.end(), [](const LeaderboardEntry& e) { return e.player == "Ada"; }), 1);
    EXPECT_EQ(scores.back().score, 10 + 120 - 98);

    SignIn(service);
    service.ReportScore(800, Board, {});
    service.IncrementAchievement(Achievement, 600, {});
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    EXPECT_EQ(service.Scores(Board)[0].score, 900) << "a score below the player's best changes nothing";
    EXPECT_EQ(service.Progress(Achievement), 12.0);
}

// A damaged file is logged and kept aside with its bytes; the profile starts empty and its new
// scores go into a fresh file, never over the damaged one.
TEST(LocalGamesServiceTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
    const std::vector<std::string> damaged = {
        "{\"format\":\"velkar-games-service\",\"version\":1,\"leaderboards\":{",
        "[1,2,3]",
        "{\"format\":\"velkar-prefs\",\"version\":1}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"achievements\":{\"A\":150}}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"leaderboards\":{\"B\":[{\"player\":\"x\",\"score\":2.5}]}}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"leaderboards\":{\"B\":[{\"score\":3}]}}",
        std::string(2u << 20, ' '),
        // Values of the wrong kind are damage too.
        "{\"format\":1}",
        "{\"format\":\"velkar-games-service\",\"version\":\"1\"}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"achievements\":{\"A\":\"50\"}}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"leaderboards\":{\"B\":[{\"player\":3,\"score\":3}]}}",
        "{\"format\":\"velkar-games-service\",\"version\":1,\"leaderboards\":{\"B\":[7]}}",
    };
    for (const std::string& text : damaged) {
        ScratchDir dir;
        const LocalGamesServiceConfig config = Config(dir);
        fs::create_directories(dir.Path() / "data");
        std::ofstream(config.stateFile, std::ios::binary) << text;
        engine::Log::Capture log;
        LocalGamesService service(config);
        EXPECT_TRUE(log.ContainsPart("is damaged")) << text.substr(0, 80);
        EXPECT_TRUE(service.Scores("B").empty());
        SignIn(service);
        service.ReportScore(70, Board, {});
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));

        std::optional<std::string> aside;
        for (const std::string& name : FileNames(dir.Path() / "data")) {
            if (name.rfind("games-service.json.corrupt-", 0) == 0) aside = name;
        }
        ASSERT_TRUE(aside.has_value()) << text.substr(0, 80);
        EXPECT_EQ(velkar_test::ReadBytes(dir.File("data/" + *aside)), text);
        EXPECT_TRUE(log.ContainsPart("kept as"));
        LocalGamesService again(config);
        EXPECT_EQ(again.Scores(Board).size(), 1u);
    }
}

// A file the game cannot read, or one from a newer game, may still hold the player's scores: it
// is left exactly as it is, and the session's scores are held in memory only.
TEST(LocalGamesServiceTest, AFileThatCannotBeUsedIsLeftAlone) {
    for (const bool newer : {true, false}) {
        ScratchDir dir;
        const LocalGamesServiceConfig config = Config(dir);
        fs::create_directories(dir.Path() / "data");
        // Version 2 counts as newer here. The file is otherwise well formed, so the version alone
        // must stop the service from using it.
        const std::string text = "{\"format\":\"velkar-games-service\",\"version\":2,\"leaderboards\":{}}";
        if (newer) {
            std::ofstream(config.stateFile) << text;
        } else {
            fs::create_directories(config.stateFile); // a folder where the file should be
        }
        engine::Log::Capture log;
        LocalGamesService service(config);
        EXPECT_TRUE(log.ContainsPart(newer ? "newer version" : "cannot be read")) << newer;
        SignIn(service);
        service.ReportScore(70, Board, {});
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_EQ(service.Scores(Board).size(), 1u);
        // The original name standing alone shows that nothing was set aside and no temporary file
        // was left.
        EXPECT_EQ(FileNames(dir.Path() / "data"), (std::vector<std::string>{"games-service.json"}));
        if (newer) {
            EXPECT_EQ(velkar_test::ReadBytes(config.stateFile), text);
        } else {
            EXPECT_TRUE(fs::is_directory(config.stateFile));
        }
    }
}

// Reports from several threads at once are each answered once and all kept, and the file holds
// every one of them afterwards.
TEST(LocalGamesServiceTest, ConcurrentReportsAreAllAnsweredAndKept) {
    ScratchDir dir;
    const LocalGamesServiceConfig config = Config(dir);
    constexpr int Threads = 4, PerThread = 10;
    {
        LocalGamesService service(config);
        SignIn(service);
        std::atomic<int> answered{0};
        std::vector<std::thread> reporters;
        for (int t = 0; t < Threads; ++t) {
            reporters.emplace_back([&, t] {
                for (int i = 0; i < PerThread; ++i) {
                    service.ReportScore(t * 100 + i, Board, [&](bool ok) { answered += ok ? 1 : 0; });
                    service.ReportProgress("TESTGAMESIDS00000" + std::to_string(t), i * 10.0, {});
                }
            });
        }
        for (std::thread& reporter : reporters) reporter.join();
        ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
        EXPECT_EQ(answered, Threads * PerThread);
    }
    LocalGamesService service(config);
    ASSERT_EQ(service.Scores(Board).size(), 1u);
    EXPECT_EQ(service.Scores(Board)[0].score, (Threads - 1) * 100 + PerThread - 1) << "the player's best of them all";
    for (int t = 0; t < Threads; ++t) EXPECT_EQ(service.Progress("TESTGAMESIDS00000" + std::to_string(t)), 90.0);
}

// Sets up a service, an engine and a clear overlay stack for the screen tests. The stack is
// global, so it is reset before and after each test to keep a screen from reaching the next one.
class LeaderboardScreenTest : public ::testing::Test {
protected:
    LeaderboardScreenTest() : service(Config(dir)) { engine::Overlays::Reset(); }
    ~LeaderboardScreenTest() override { engine::Overlays::Reset(); }

    // Draws the overlays afresh into a new list, so each call shows the state of that moment.
    engine::DrawList Drawn() {
        engine::DrawList list;
        list.canvasSize = {1080.0f, 1920.0f};
        engine::Overlays::AppendAll(list, engine.RealTime());
        return list;
    }

    // Declared before the service because members are built in declaration order and the service's
    // configuration needs the folder's path.
    ScratchDir dir;
    engine::Engine engine;
    LocalGamesService service;
};

// The screen needs a signed-in player; it lists rank, player and score best first, or says there
// are none yet, and the application is paused beneath it while it is up.
TEST_F(LeaderboardScreenTest, ListsTheBestScoresOverThePausedGame) {
    Activate(service);
    engine::Log::Capture log;
    service.ShowLeaderboardUI();
    EXPECT_FALSE(engine::Overlays::AnyShown());
    EXPECT_TRUE(log.ContainsPart("needs a signed-in player"));

    SignIn(service);
    service.ShowLeaderboardUI();
    ASSERT_NE(engine::Overlays::Top(), nullptr);
    EXPECT_EQ(engine::Overlays::Top()->Name(), "leaderboard");
    engine.Step(1.0f / 60.0f);
    EXPECT_TRUE(engine.IsPaused());
    std::vector<std::string> texts = Texts(Drawn());
    EXPECT_TRUE(Has(texts, "No scores yet"));
    EXPECT_TRUE(Has(texts, "Close"));
    EXPECT_TRUE(Has(texts, "Esc or Back also closes"));
    service.ShowLeaderboardUI();
    ASSERT_TRUE(engine::Overlays::Top()->Answer("close"));
    EXPECT_FALSE(engine::Overlays::AnyShown()) << "a second call while it is up shows no second screen";
    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(engine.IsPaused());

    for (const int64_t score : {1500, 250, 1234567}) service.ReportScore(score, Board, {});
    ASSERT_TRUE(service.WaitForWorkers(std::chrono::seconds(30)));
    service.ShowLeaderboardUI();
    texts = Texts(Drawn());
    EXPECT_FALSE(Has(texts, "No scores yet"));
    const auto first = std::find(texts.begin(), texts.end(), "1");
    ASSERT_NE(first, texts.end());
    ASSERT_GE(texts.end() - first, 3);
    EXPECT_EQ(std::vector<std::string>(first, first + 3), (std::vector<std::string>{"1", "Ada", "1,234,567"}));
    EXPECT_FALSE(Has(texts, "2")) << "the player's one line";
}

// The Close button, the cross and the Back key each close it, once; a press that slides off the
// button before it is released, a scripted answer it has not got and other keys do not.
TEST_F(LeaderboardScreenTest, ClosedByTheButtonTheCrossAndTheBackKey) {
    SignIn(service);
    // Finds a label by its exact text in a fresh drawing and returns its middle, so the test does
    // not depend on the layout. If the label is missing it records a failure and returns a point
    // off the canvas; an ASSERT cannot be used in a function that returns a value.
    auto centreOf = [&](std::string_view text) {
        const engine::DrawList list = Drawn();
        for (const engine::ScreenItem& item : list.screen) {
            if (item.kind == engine::ScreenItem::Kind::Text && item.text == text) return item.position + item.size * 0.5f;
        }
        ADD_FAILURE() << "no " << text;
        return glm::vec2(-1.0f);
    };
    struct Way {
        const char* name;
        std::function<void(engine::Overlay&)> act;
    };
    // The two pointer ways look the label up again between press and release, so the screen must
    // still be drawn after the press: it is the release that closes it.
    const std::vector<Way> ways = {
        {"button", [&](engine::Overlay& o) { o.Pointer(centreOf("Close"), true); o.Pointer(centreOf("Close"), false); }},
        {"cross", [&](engine::Overlay& o) { o.Pointer(centreOf("\xC3\x97"), true); o.Pointer(centreOf("\xC3\x97"), false); }},
        {"back key", [](engine::Overlay& o) { o.Key(engine::Action::Back, true); }},
    };
    for (const Way& way : ways) {
        service.ShowLeaderboardUI();
        engine::Overlay* shown = engine::Overlays::Top();
        ASSERT_NE(shown, nullptr);
        // Four things that must not close the screen: a press on the button with its release
        // elsewhere, another key, and an answer this screen does not know. The same overlay must
        // still be on top before the real way of closing is tried.
        shown->Pointer(centreOf("Close"), true);
        shown->Pointer({10.0f, 10.0f}, false);
        shown->Key(engine::Action::SteerLeft, true);
        EXPECT_FALSE(shown->Answer("watch"));
        ASSERT_EQ(engine::Overlays::Top(), shown) << way.name;
        way.act(*shown);
        EXPECT_FALSE(engine::Overlays::AnyShown()) << way.name;
        engine.Step(1.0f / 60.0f);
        EXPECT_FALSE(engine.IsPaused()) << way.name;
    }
}
