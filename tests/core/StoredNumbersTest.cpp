/*
 * Checks that the level, ball and high score read from the preference store are held to their
 * ranges when the main scene loads. LoadWith writes three raw numbers, runs the scene for two
 * frames and returns what the game made of them together with the captured log. One test feeds it
 * numbers outside the ranges, the other the lowest and highest accepted ones.
 */
#include "support/GameFixture.h"

#include "core/ScoreManager.h"
#include "track/Levels.h"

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
