/*
 * Checks the high score and the other stored values against a preference store that starts empty
 * for each test. The fixture opens the store, and the tests write through ScoreManager or straight
 * to PlayerPrefs and often read back through the other, so a changed key name on either side shows
 * up. Several tests write key names out as literals, which pins the names under which existing
 * installations hold their data.
 */
#include "core/ScoreManager.h"

#include "core/GameValues.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

namespace PlayerPrefs = engine::PlayerPrefs;
using velkar::GameValues;
using velkar::ScoreManager;

namespace {

class FreshInstallation : public ::testing::Test {
protected:
    FreshInstallation() { PlayerPrefs::Open(dir.File("prefs.json")); }
    ~FreshInstallation() override { PlayerPrefs::Close(); }
    // Built before the constructor body runs and destroyed after the destructor body, so the store
    // is closed while its directory object still exists.
    velkar_test::ScratchDir dir;
};

// Every reader passes the default of the key table; a fresh store must yield exactly those.
TEST_F(FreshInstallation, ReadsTheDefaultsOfTheKeyTable) {
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SelectedBallKey, 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::CurrentLevelKey, 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarSoundSetting", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::TutorialPassed, 0), 0);
    EXPECT_EQ(ScoreManager::GetLocalHighscore(), 0);
    // Checked after the reads above: asking for a value with a default must not store that
    // default.
    for (std::string_view key : {GameValues::GemsAmountKey, GameValues::SelectedBallKey, GameValues::CurrentLevelKey,
                                 GameValues::TutorialPassed, GameValues::SessionsCounterKey,
                                 std::string_view("VelkarLocalHighscore")}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    }
}

TEST_F(FreshInstallation, OwnershipKeyIsThePrefixAndTheBallNameWithNothingBetween) {
    const std::string magicBall = std::string(GameValues::OwnedBallKey) + "MagicBall";
    EXPECT_EQ(magicBall, "VelkarOwnedBallMagicBall");
    EXPECT_EQ(std::string(GameValues::OwnedBallKey) + "Default", "VelkarOwnedBallDefault");
    PlayerPrefs::SetInt(magicBall, 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("VelkarOwnedBallMagicBall"));
    EXPECT_FALSE(PlayerPrefs::HasKey("VelkarOwnedBallDefault"));
}

// A score must be strictly greater to count: after 1475 is stored, a second 1475 and then 1474
// return false and leave it alone, while 1476 replaces it.
TEST_F(FreshInstallation, CheckNewScoreStoresOnlyScoresAboveTheHighscore) {
    struct Case {
        int score;
        bool isNew;
        int highscoreAfter;
    };
    // Run in order against one store: each case starts from the high score the previous one left.
    const Case cases[] = {{0, false, 0},    {-5, false, 0}, {1, true, 1},    {1475, true, 1475},
                          {1475, false, 1475}, {1474, false, 1475}, {1476, true, 1476}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreManager::CheckNewScore(c.score), c.isNew) << c.score;
        EXPECT_EQ(ScoreManager::GetLocalHighscore(), c.highscoreAfter) << c.score;
    }
}

TEST_F(FreshInstallation, CheckNewScoreOnAFreshStoreWritesNothingForZero) {
    EXPECT_FALSE(ScoreManager::CheckNewScore(0));
    EXPECT_FALSE(PlayerPrefs::HasKey("VelkarLocalHighscore"));
    // A rejected score must not even rewrite the old value, which would leave the store with
    // something to save.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(FreshInstallation, HighscoreIsReadUnderItsOwnKey) {
    PlayerPrefs::SetInt("VelkarLocalHighscore", 300);
    EXPECT_EQ(ScoreManager::GetLocalHighscore(), 300);
    EXPECT_FALSE(ScoreManager::CheckNewScore(300));
    EXPECT_TRUE(ScoreManager::CheckNewScore(301));
    EXPECT_EQ(PlayerPrefs::GetInt("VelkarLocalHighscore"), 301);
}

} // namespace
