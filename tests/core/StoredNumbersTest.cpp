#include "support/GameFixture.h"

#include "core/ScoreManager.h"
#include "track/Levels.h"
#include "track/Player.h"

#include "platform/log/Log.h"

#include <limits>

using namespace velkar;
namespace PlayerPrefs = engine::PlayerPrefs;

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();

struct Stored {
    int32_t level;
    int32_t ball;
    int32_t highscore;
};

// Stores the three numbers, loads the main scene and reads them back as the game does.
struct Loaded {
    int level = 0;
    BallName ball = BallName::Default;
    int highscore = 0;
    std::vector<engine::Log::Line> lines;
};

// The order matters: the numbers are stored before the scene is built, because it reads them as it
// starts, and the log capture begins before that, so that complaints made while loading are
// caught.
Loaded LoadWith(const Stored& stored) {
    velkar::testing::FreshInstall install;
    PlayerPrefs::SetInt("CurrentLevel", stored.level);
    PlayerPrefs::SetInt("VelkarSelectedball", stored.ball);
    PlayerPrefs::SetInt("VelkarLocalHighscore", stored.highscore);
    engine::Log::Capture log;
    velkar::testing::GameScene scene;
    scene.Frames(2);
    Loaded loaded;
    loaded.level = scene.Engine().FindObjectOfType<Levels>()->CurrentLevel();
    loaded.ball = MainManager::SelectedBall();
    loaded.highscore = ScoreManager::GetLocalHighscore();
    // Taken after the three reads above, so a complaint logged by one of those getters is included
    // too.
    loaded.lines = log.Lines();
    return loaded;
}

bool Mentions(const std::vector<engine::Log::Line>& lines, const std::string& part) {
    for (const auto& line : lines) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

} // namespace

// A hand-edited or damaged file must not reach the game's arithmetic: each number out of its range
// is read as its default, and the log says which key held which number.
TEST(StoredNumbers, OutOfRangeFallBackToTheirDefaultsNamingKeyAndNumber) {
    // Levels run from 1 to 1000000 and balls from 0 to 8, so 0, 1000001, -1 and 9 each miss by
    // one. A high score is out of range only when negative.
    const struct {
        Stored stored;
        std::vector<std::string> logged;
    } cases[] = {
        {{Int32Max, 99, -1}, {"CurrentLevel 2147483647", "VelkarSelectedball 99", "VelkarLocalHighscore -1"}},
        {{0, -1, std::numeric_limits<int32_t>::min()},
         {"CurrentLevel 0", "VelkarSelectedball -1", "VelkarLocalHighscore -2147483648"}},
        {{1000001, 9, -7}, {"CurrentLevel 1000001", "VelkarSelectedball 9", "VelkarLocalHighscore -7"}},
    };
    for (const auto& c : cases) {
        const Loaded loaded = LoadWith(c.stored);
        EXPECT_EQ(loaded.level, 1) << c.stored.level;
        EXPECT_EQ(loaded.ball, BallName::Default) << c.stored.ball;
        EXPECT_EQ(loaded.highscore, 0) << c.stored.highscore;
        for (const std::string& part : c.logged) EXPECT_TRUE(Mentions(loaded.lines, "Stored " + part)) << part;
        // The bad ball number has to be replaced before a ball is made from it, not merely
        // reported.
        EXPECT_FALSE(Mentions(loaded.lines, "No ball template")) << c.stored.ball;
    }
}

TEST(StoredNumbers, TheEdgesOfEachRangeAreKeptWithoutAComplaint) {
    const Loaded high = LoadWith({1000000, 8, Int32Max});
    EXPECT_EQ(high.level, 1000000);
    EXPECT_EQ(high.ball, BallName::Lion);
    EXPECT_EQ(high.highscore, Int32Max);
    // Complaints start with this word whatever the key, so one search covers all three numbers.
    EXPECT_FALSE(Mentions(high.lines, "Stored "));

    const Loaded low = LoadWith({1, 0, 0});
    EXPECT_EQ(low.level, 1);
    EXPECT_EQ(low.ball, BallName::Default);
    EXPECT_EQ(low.highscore, 0);
    EXPECT_FALSE(Mentions(low.lines, "Stored "));
}

// Played on from their caps, the level and the balance stay at them, with a line saying so, and the
// next start reads back what was saved instead of refusing it.
TEST(StoredNumbers, NumbersPlayedOnFromTheirCapsAreSavedAtThemAndReadBack) {
    velkar::testing::FreshInstall install;
    const std::string file = PlayerPrefs::FilePath();
    PlayerPrefs::SetInt("CurrentLevel", 999999);
    PlayerPrefs::SetInt("VelkarGemsAmount", Int32Max - 1);
    engine::Log::Capture log;
    {
        velkar::testing::GameScene scene;
        scene.Frames(2);
        // Each passed level moves one on.
        for (int i = 0; i < 7; ++i) scene.Manager().ResetGame(false, false, false);
        EXPECT_EQ(scene.Engine().FindObjectOfType<Levels>()->CurrentLevel(), 1000000);
        engine::Contact gem;
        gem.otherTag = "Gem";
        for (int i = 0; i < 3; ++i) {
            gem.other = scene.Engine().CreateObject("Gem");
            MainManager::InstantiatedBall.get()->GetComponent<Player>()->OnContactBegin(gem);
        }
        scene.Manager().IncreaseGems(15);
        EXPECT_EQ(MainManager::GemsAmount(), Int32Max);
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    EXPECT_TRUE(Mentions(log.Lines(), "CurrentLevel 1000001 is outside 1..1000000; stored as 1000000"));
    EXPECT_TRUE(Mentions(log.Lines(), "VelkarGemsAmount 2147483648 is outside 0..2147483647; stored as 2147483647"));
    EXPECT_TRUE(Mentions(log.Lines(), "VelkarGemsAmount 2147483662 is outside"));

    PlayerPrefs::Open(file);
    velkar::testing::GameScene next;
    next.Frames(2);
    EXPECT_EQ(next.Engine().FindObjectOfType<Levels>()->CurrentLevel(), 1000000);
    EXPECT_EQ(MainManager::GemsAmount(), Int32Max);
    EXPECT_FALSE(Mentions(log.Lines(), "Stored "));
}

// A balance cannot go below nothing: a negative stored one is refused at the start, and a
// spend past it stops at 0.
TEST(StoredNumbers, TheGemBalanceNeverGoesBelowNothing) {
    velkar::testing::FreshInstall install;
    PlayerPrefs::SetInt("VelkarGemsAmount", -40);
    engine::Log::Capture log;
    velkar::testing::GameScene scene;
    scene.Frames(2);
    EXPECT_EQ(MainManager::GemsAmount(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 0);
    EXPECT_TRUE(Mentions(log.Lines(), "Stored VelkarGemsAmount -40 is outside 0..2147483647; using 0"));
    MainManager::AddGems(10);
    MainManager::AddGems(-25);
    EXPECT_EQ(MainManager::GemsAmount(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarGemsAmount"), 0);
    EXPECT_TRUE(Mentions(log.Lines(), "VelkarGemsAmount -15 is outside 0..2147483647; stored as 0"));
}
