#pragma once
#include "shop/BallName.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <limits>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace velkar {

class Background;
class Levels;
class Player;
class Shop;
class UiController;

// Runs the game in the main scene: prepares, starts, continues and ends runs, and owns the score,
// the gem balance and the selected ball. A property P reads as P() and is written as P(value).
class MainManager final : public engine::Component {
public:
    // The states of a run, as the game flow describes them.
    enum class RunState { Ready, Tutorial, Rolling, Accelerating, Dying, GameOver, Finishing, LevelPassed };

    static engine::Ref<MainManager> Instance;
    static engine::Ref<UiController> uiController;
    static engine::Ref<Player> player;
    static engine::Ref<engine::GameObject> InstantiatedBall;
    static bool RewardPlayer;
    static bool GiveGems;
    static bool DoubleLevelGems;

    // Scene references.
    engine::Ref<engine::Transform> CameraHolder;
    engine::Ref<engine::GameObject> LeftButton;
    engine::Ref<engine::GameObject> RightButton;
    engine::Ref<engine::GameObject> loaderForLevel;

    engine::Ref<Shop> myShop;
    Levels* levels = nullptr;
    Background* background = nullptr;
    int LastScore = 0;
    float lastSpeed = 0.0f;
    int GemsInCurrentGame = 0;
    int gamesPlayed = 0;
    int highscoreToCheck = 0;
    bool checkHighscore = false;
    int numberOfDeaths = 0;

    int Score() const { return score; }
    void Score(int value);
    // The largest gem balance; the balance is never below 0.
    static constexpr int MaxGems = std::numeric_limits<int32_t>::max();
    static int GemsAmount() { return gemsAmount; }
    // Stores the balance at once, held within 0..MaxGems (a value outside is logged).
    static void GemsAmount(int64_t value);
    // Adds `amount` (negative: takes it) to the balance; a sum past a bound stops at it.
    static void AddGems(int amount) { GemsAmount(int64_t{gemsAmount} + amount); }
    static BallName SelectedBall() { return selectedBall; }
    static void SelectedBall(BallName value);

    void IncreaseGems(int amount) { AddGems(amount); }
    void StartGame();
    void StartTutorial();
    void ResetGame(bool continueLastGame, bool showInterstitial, bool resetScore);
    void EndGame(float speed);
    void LevelPassed();
    void ShowGameOverPanel();
    void ShowLevelPassedPanel();
    void TurnLoaderOff();

    RunState State() const;
    // Forgets the class-wide state (a new main scene, or a test).
    static void ResetClassState();

    int StartOrder() const override { return 100; } // after the UI's scene start
    void Awake() override;
    void Start() override;
    // A reminder opened while the game runs pays as one that started it, once the player is back at
    // the start menu.
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    static void InstantiateUpdatedPlayer();
    void SetCameraFollow(bool enabled);
    void RestartRule(bool resetScore);
    void PayNotificationReward();
    void PayNotificationReward(const std::string& opened);

    static engine::Ref<engine::GameObject> leftButton;
    static engine::Ref<engine::GameObject> rightButton;
    static int gemsAmount;
    static BallName selectedBall;
    int score = 0;
    RunState state = RunState::Ready;
};

} // namespace velkar
