#include "support/GameFixture.h"
#include "support/Screens.h"

#include "core/GameValues.h"
#include "core/ScoreManager.h"
#include "scenes/SteeringInput.h"
#include "track/CameraFollow.h"
#include "track/Levels.h"
#include "track/Player.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/GameObject.h"

#include <functional>
#include <optional>
#include <string>

using namespace velkar;
using velkar::testing::FreshInstall;
using velkar::testing::GameScene;
using State = MainManager::RunState;
namespace PlayerPrefs = engine::PlayerPrefs;

namespace {

constexpr int FramesPerSecond = 60;

// The main scene after its first frame, with its first run prepared, on a fresh installation
// that has played the tutorial and holds whatever `stored` writes. The tests start and end runs
// themselves.
class MainScene {
public:
    explicit MainScene(const std::function<void()>& stored = {}) {
        velkar::testing::TutorialDone();
        if (stored) stored();
        scene_.emplace(MainSceneOptions{false, {}});
        scene_->Frames(1);
    }
    MainManager& Manager() { return scene_->Manager(); }
    engine::Engine& Engine() { return scene_->Engine(); }
    void Frames(int n) { scene_->Frames(n); }
    void Seconds(double s) { scene_->Frames(static_cast<int>(s * FramesPerSecond + 0.5)); }
    Player* Ball() { return MainManager::player.get(); }
    bool CameraFollows() {
        return Manager().CameraHolder.get()->gameObject().GetComponent<CameraFollow>()->enabled();
    }
    bool LoaderShown() { return Manager().loaderForLevel.get()->activeSelf(); }
    std::size_t TrackModules() { return Engine().FindGameObjectsWithTag("track").size(); }
    // The application goes to the background and comes back, as around a rewarded video.
    void PauseAndResume() {
        Engine().NotifyPause(true);
        Frames(1);
        Engine().NotifyPause(false);
        Frames(1);
    }
    // A started run whose ball has reached `speed`, so that its score is (speed - 3) × 1000.
    void StartAtSpeed(float speed) {
        Manager().StartGame();
        Ball()->Speed(speed);
    }

private:
    FreshInstall install_;
    std::optional<GameScene> scene_;
};

// A prepared run: a new, still ball at the starting speed on a new track, the camera on the
// ball and following it, the loader up for 0.2 s.
void ExpectPreparedRun(MainScene& s, const std::string& what) {
    SCOPED_TRACE(what);
    Player* ball = s.Ball();
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->enabled()) << "the run begins only with the start button";
    EXPECT_FALSE(Player::GodMode);
    EXPECT_EQ(s.Manager().State(), State::Ready);
    EXPECT_TRUE(s.CameraFollows());
    EXPECT_FALSE(s.Manager().levels->IgnoreLevelChange);
    EXPECT_TRUE(s.LoaderShown());
    s.Frames(10);
    EXPECT_TRUE(s.LoaderShown()) << "the loader stays up for 0.2 s";
    s.Frames(4);
    EXPECT_FALSE(s.LoaderShown()) << "the loader is hidden 0.2 s after the reset";
}

} // namespace

TEST(MainManager, SceneStartLoadsTheStoredBalanceAndBallAndPreparesAFreshRun) {
    MainScene s([] {
        PlayerPrefs::SetInt(GameValues::GemsAmountKey, 42);
        PlayerPrefs::SetInt(GameValues::SelectedBallKey, static_cast<int>(BallName::Rocket));
        PlayerPrefs::SetInt(GameValues::CurrentLevelKey, 3);
    });
    EXPECT_EQ(MainManager::GemsAmount(), 42);
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Rocket);
    ASSERT_TRUE(MainManager::InstantiatedBall);
    EXPECT_EQ(MainManager::InstantiatedBall.get()->name.rfind("Rocket", 0), 0u) << MainManager::InstantiatedBall.get()->name;
    EXPECT_EQ(s.Manager().levels->CurrentLevel(), 3);
    EXPECT_EQ(s.Manager().Score(), 0);
    EXPECT_EQ(s.Manager().LastScore, 0);
    EXPECT_EQ(s.Manager().gamesPlayed, 0);
    EXPECT_EQ(s.Ball()->Speed(), GameValues::InitialPlayerSpeed);
    EXPECT_EQ(s.TrackModules(), 3u) << "a fresh track is the start module and two more";
    ExpectPreparedRun(s, "first run");
}

TEST(MainManager, GemBalanceAndSelectedBallAreStoredOnEveryWrite) {
    MainScene s;
    MainManager::GemsAmount(77);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 77);
    s.Manager().IncreaseGems(3);
    EXPECT_EQ(MainManager::GemsAmount(), 80);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 80);
    MainManager::GemsAmount(-5); // held to its range
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 0);

    const engine::Ref<engine::GameObject> oldBall = MainManager::InstantiatedBall;
    MainManager::SelectedBall(BallName::Cat);
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Cat);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SelectedBallKey, 0), static_cast<int>(BallName::Cat));
    ASSERT_TRUE(MainManager::InstantiatedBall);
    EXPECT_NE(MainManager::InstantiatedBall.get(), oldBall.get());
    EXPECT_EQ(MainManager::InstantiatedBall.get()->name.rfind("Cat", 0), 0u);
    EXPECT_EQ(&s.Ball()->gameObject(), MainManager::InstantiatedBall.get());
    EXPECT_EQ(s.Ball()->Speed(), GameValues::InitialPlayerSpeed);
    s.Frames(1);
    EXPECT_FALSE(oldBall) << "the ball it replaces is destroyed";
}

TEST(MainManager, StartGameEnablesTheBallAndCountsTheGame) {
    MainScene s;
    s.Manager().StartGame();
    EXPECT_TRUE(s.Ball()->enabled());
    EXPECT_EQ(s.Manager().State(), State::Rolling);
    EXPECT_EQ(s.Manager().gamesPlayed, 1);
    s.Manager().ResetGame(false, true, true);
    s.Manager().StartGame();
    EXPECT_EQ(s.Manager().gamesPlayed, 2);
}

// After a passed level banked 500 points, each kind of reset keeps or clears the score, moves
// the level and prepares the ball in its own way.
TEST(MainManager, ResetsKeepOrClearTheScoreAndMoveTheLevel) {
    struct Case {
        const char* what;
        bool continueLastGame, showInterstitial, resetScore;
        int levelStep;
        int lastScore, score;
        float speed;
        bool accelerating;
        int gemsKept;
        std::size_t modules;
    };
    const Case cases[] = {
        {"next level", false, true, false, 1, 500, 500, 3.0f, false, 0, 3},
        {"restart after a loss", false, true, true, 0, 0, 0, 3.0f, false, 0, 3},
        {"leaving the shop", false, false, true, 0, 0, 0, 3.0f, false, 0, 3},
        {"continue", true, true, false, 0, 500, 750, 3.25f, true, 4, 4},
    };
    for (const Case& c : cases) {
        MainScene s([] { PlayerPrefs::SetInt(GameValues::CurrentLevelKey, 2); });
        MainManager& m = s.Manager();
        s.StartAtSpeed(3.5f);
        ASSERT_EQ(m.Score(), 500);
        m.GemsInCurrentGame = 4;
        m.LevelPassed();
        ASSERT_EQ(m.LastScore, 500) << "a passed level banks the score";
        m.lastSpeed = 3.25f;
        Player::GodMode = true;
        const engine::Ref<engine::GameObject> oldBall = MainManager::InstantiatedBall;

        m.ResetGame(c.continueLastGame, c.showInterstitial, c.resetScore);
        SCOPED_TRACE(c.what);
        const engine::Transform* holder = m.CameraHolder.get();
        EXPECT_EQ(holder->position(), s.Ball()->transform().position()) << "the camera is put on the new ball";
        EXPECT_EQ(holder->rotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m.levels->CurrentLevel(), 2 + c.levelStep);
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::CurrentLevelKey, 1), 2 + c.levelStep);
        EXPECT_EQ(m.LastScore, c.lastScore);
        EXPECT_EQ(m.Score(), c.score);
        EXPECT_NE(MainManager::InstantiatedBall.get(), oldBall.get()) << "a new ball";
        EXPECT_FLOAT_EQ(s.Ball()->Speed(), c.speed);
        EXPECT_EQ(s.Ball()->isAccelerating, c.accelerating);
        EXPECT_EQ(m.GemsInCurrentGame, c.gemsKept);
        s.Frames(1);
        EXPECT_EQ(s.TrackModules(), c.modules);
        EXPECT_FALSE(oldBall);
        ExpectPreparedRun(s, c.what);
    }
}

// The ball dies on the edge: 1.5 s later the camera stops, the score is stored when it beats the
// high score, and the run is over.
TEST(MainManager, GameOverComesOneAndAHalfSecondsAfterTheDeath) {
    struct Case {
        int storedHighscore;
        bool beaten;
    };
    for (const Case c : {Case{100, true}, Case{100000, false}}) {
        MainScene s([&] { PlayerPrefs::SetInt("VelkarLocalHighscore", c.storedHighscore); });
        MainManager& m = s.Manager();
        s.StartAtSpeed(3.4f);
        SteeringInput::Press(m.RightButton.get(), 1, true);
        float speedAtDeath = 0.0f;
        for (int frame = 0; frame < 20 * FramesPerSecond && s.Ball(); ++frame) {
            speedAtDeath = s.Ball()->Speed();
            s.Frames(1);
        }
        ASSERT_EQ(s.Ball(), nullptr) << "the ball never reached the edge";
        const int score = m.Score();
        ASSERT_GT(score, 100);
        EXPECT_FLOAT_EQ(m.lastSpeed, speedAtDeath);
        EXPECT_EQ(m.State(), State::Dying);

        s.Frames(FramesPerSecond * 3 / 2 - 3);
        EXPECT_EQ(m.State(), State::Dying) << "too early at " << c.storedHighscore;
        EXPECT_TRUE(s.CameraFollows()) << "the camera follows until the panel";
        EXPECT_EQ(ScoreManager::GetLocalHighscore(), c.storedHighscore);

        s.Frames(4);
        EXPECT_EQ(m.State(), State::GameOver);
        EXPECT_FALSE(s.CameraFollows());
        EXPECT_EQ(ScoreManager::GetLocalHighscore(), c.beaten ? score : c.storedHighscore);
    }
}

TEST(MainManager, LevelPanelComesTwoSecondsAfterTheFinish) {
    MainScene s;
    MainManager& m = s.Manager();
    s.StartAtSpeed(3.2f);
    m.LevelPassed();
    s.Ball()->SetEnabled(false); // the finish takes the ball out of play
    EXPECT_EQ(m.LastScore, m.Score());
    EXPECT_FALSE(s.CameraFollows()) << "the camera stops at once at the finish";
    EXPECT_EQ(m.State(), State::Finishing);
    s.Frames(2 * FramesPerSecond - 3);
    EXPECT_EQ(m.State(), State::Finishing);
    s.Frames(4);
    EXPECT_EQ(m.State(), State::LevelPassed);
    EXPECT_EQ(m.levels->CurrentLevel(), 1) << "the level moves on only with the next reset";
}

// The high-score effect is armed by a run that starts below a stored high score and fires once,
// when the score first goes past it.
TEST(MainManager, HighscoreEffectIsArmedOncePerRunBelowTheStoredHighscore) {
    {
        MainScene s; // no high score yet: nothing to beat
        s.Manager().StartGame();
        EXPECT_FALSE(s.Manager().checkHighscore);
        EXPECT_EQ(s.Manager().highscoreToCheck, 0);
    }
    MainScene s([] { PlayerPrefs::SetInt("VelkarLocalHighscore", 300); });
    MainManager& m = s.Manager();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        m.StartGame();
        EXPECT_EQ(m.highscoreToCheck, 300);
        EXPECT_TRUE(m.checkHighscore);
        m.Score(300);
        EXPECT_TRUE(m.checkHighscore) << "equalling the high score does not beat it";
        m.Score(301);
        EXPECT_FALSE(m.checkHighscore);
        EXPECT_EQ(m.Score(), 301);
        m.ResetGame(false, true, true);
    }
}

// Back from the background with every reward flag raised, one flag is applied per resume, in
// the order continue, bonus gems, double gems; a pause alone applies nothing.
TEST(MainManager, EachResumeAppliesOnlyTheFirstRaisedReward) {
    MainScene s;
    MainManager& m = s.Manager();
    MainManager::GemsAmount(10);
    m.GemsInCurrentGame = 4;
    s.StartAtSpeed(3.1f);
    m.lastSpeed = 3.3f;
    MainManager::RewardPlayer = MainManager::GiveGems = MainManager::DoubleLevelGems = true;

    s.Engine().NotifyPause(true);
    s.Frames(1);
    EXPECT_TRUE(MainManager::RewardPlayer);
    EXPECT_TRUE(s.Ball()->enabled()) << "a pause applies nothing";

    struct Step {
        bool reward, gems, doubleGems;
        int balance;
    };
    const Step steps[] = {
        {false, true, true, 10},  // the lost run continues
        {false, false, true, 25}, // 15 bonus gems
        {false, false, false, 29}, // the level's 4 gems once more
        {false, false, false, 29},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("resume " + std::to_string(i + 1));
        s.PauseAndResume();
        EXPECT_EQ(MainManager::RewardPlayer, steps[i].reward);
        EXPECT_EQ(MainManager::GiveGems, steps[i].gems);
        EXPECT_EQ(MainManager::DoubleLevelGems, steps[i].doubleGems);
        EXPECT_EQ(MainManager::GemsAmount(), steps[i].balance);
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), steps[i].balance);
        if (i == 0) {
            EXPECT_EQ(m.State(), State::Ready);
            EXPECT_FLOAT_EQ(s.Ball()->Speed(), 3.3f);
            EXPECT_TRUE(s.Ball()->isAccelerating);
            EXPECT_EQ(m.GemsInCurrentGame, 4) << "a continue keeps the run's gems";
        }
    }
    // A second continue needs a second video.
    const engine::Ref<engine::GameObject> ball = MainManager::InstantiatedBall;
    s.PauseAndResume();
    EXPECT_EQ(MainManager::InstantiatedBall.get(), ball.get());
}
