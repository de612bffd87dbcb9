#pragma once
#include "localisation/ScriptableText.h"
#include "shop/BallAsset.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
} // namespace engine

namespace velkar {

class MainManager;

// The screen states; a value's name is how scripts and logs spell it.
enum class Context {
    Start = 0,
    Exit = 1,
    Shop = 2,
    NotEnoughGems = 3,
    BuyItem = 4,
    Game = 5,
    Tutorial = 6,
    GameOver = 7,
    GameOverWithHighscore = 8,
    LevelPassed = 9,
    AfterRewardedVideo = 10,
    NotificationReward = 11,
};
inline constexpr int ContextCount = 12;

// The screen objects the controller knows; a value's name is also its scene object's name.
enum class UiElement {
    StartingPanel = 0,
    StartButton = 1,
    GamePanel = 2,
    GameOverPanel = 3,
    GameOverPanelHighscore = 4,
    LevelPassedPanel = 5,
    ExitPanel = 6,
    ScoreText = 7,
    GemsCountText = 8,
    BottomButtons = 9,
    RestartButton = 10,
    StartFromLastPointPopup = 11,
    RateUsPanel = 12,
    ShopPanel = 13,
    BuyItemPanel = 14,
    NotEnoughGems = 15,
    GemsButton = 16,
    NotificationReward = 17,
    ProgressBarBackground = 18,
    IngameHighscoreText = 19,
    TutorialPanel = 20,
    NativeAd = 21,
};
inline constexpr int UiElementCount = 22;

std::string_view ContextName(Context context);
// The context of that exact name, if any.
std::optional<Context> ContextFromName(std::string_view name);
std::string_view UiElementName(UiElement element);

// Decides what is on screen: enters the screen contexts, keeps the score, gem and high-score labels
// current, drives the tutorial's screen, restarts runs from the menus and turns the back key into
// navigation. Sits on the game manager's object; its scene start must run before the manager's.
class UiController final : public engine::Component {
public:
    // Scene references; the code never writes them.
    engine::Ref<engine::Transform> MainCanvas;
    engine::PrefabRef Confetti;
    engine::PrefabRef HighscoreParticles;
    engine::Ref<engine::Transform> CanvasTransform;
    engine::Ref<engine::Text> GameOverScoreText;
    engine::Ref<engine::Text> HighscoreText;
    engine::Ref<engine::Text> NewHighscoreText;
    engine::Ref<engine::Text> TutorialDescriptionText;
    // The tutorial's two texts, the steering lesson and its praise, in the player's language.
    std::shared_ptr<ScriptableText> TutorialTurnText;
    std::shared_ptr<ScriptableText> TutorialGoodText;
    // The level's gems on the level-passed panel; "{gems}" in it stands for their number.
    std::shared_ptr<ScriptableText> LevelGemsWords;
    // Told once, as a toast, when a file of the player's cannot be read and nothing is saved over it.
    std::shared_ptr<ScriptableText> ProgressNotSavedText;
    // The toast of a ball the player cannot afford while no video can earn the gems.
    std::shared_ptr<ScriptableText> NoInternetText;
    engine::Ref<engine::GameObject> TutorialButtons;
    engine::Ref<engine::GameObject> TutorialRestartButton;
    engine::Ref<engine::GameObject> charactersShopSection;
    engine::Ref<engine::GameObject> diamondsShopSection;
    engine::Ref<engine::Text> BuyPanelPrizeText;
    engine::Ref<engine::Transform> BuyPanelImageHolder;
    engine::Ref<engine::Button> BuyPanelUnlockButton;
    engine::Ref<engine::GameObject> NotificationRewardBugImage;
    engine::Ref<engine::GameObject> NotificationRewardGemsImage;
    engine::Ref<engine::GameObject> LevelsPassedRewardPanel;
    engine::Ref<engine::Text> FinishedLevelText;
    engine::Ref<engine::Text> LevelGemsText;
    engine::Ref<engine::GameObject> DoubleLevelGemsButton;

    // The context most recently entered; Start until the first switch.
    static Context currentContext;
    static Context CurrentContext() { return currentContext; }

    // Screen contexts.
    void SwitchContext(Context context);
    // Shows exactly the listed known elements and hides every other one; unknown ones are untouched.
    void SetElementsState(const std::vector<UiElement>& elementToActivate);
    // The scene object of a known element, or null when the scene has none of that name.
    engine::GameObject* Element(UiElement element) const;
    void StartGame();
    void UpdateScore(int score);
    void UpdateGemsAmount(int amount);
    void UpdateHighscore();
    void UpdateTutorial(bool canPlay);
    void ShowHighscoreParticles();
    void Restart(bool fromTutorial);
    void TutorialEndAds();

    // Result panels and prompts.
    void ShowGameOverPanel(bool highscore, bool withRewardedVideo);
    void DisableCountdownAndShowRestart();
    void ShowLevelPassedPanel(int passedLevel, int gems);
    void ShowRewardForLevelPassedPanel();
    void RewardForLevelsOkButton();
    void ShowRewardedVideo(int adIndex);
    void ResetAfterRewardedVideo();
    void ShowNotificationRewardPanel(bool unlockBug);
    void MoreGames();
    void ShowLeaderboard();
    void ToggleSound();
    void ShowRateUsPanel();
    void RateUsYes();
    void RateUsNo();
    void RateUsLater();
    void ShowExitDialog();
    void CancelQuit();
    void Quit();
    // The close control of a screen that leads back to the start screen (the shop's too: the run
    // that opening it prepared stays as it is).
    void BackToStart();

    // The shop's screens.
    void ShowBuyItemPanel(BallAsset ballAsset);
    // A video's gems were paid: on the not-enough-gems panel, the ball it was opened for gets its
    // buy panel once the balance covers its price.
    void GemsRewarded();
    // Opens the shop on its ball section. From a result screen it prepares the next run first (the
    // score kept only after a passed level); from anywhere else the waiting run stays as it is.
    void ShowShop();
    void ShowShopDiamonds();
    void ShowShopCharacters();

    // Forgets the class-wide state (a new main scene, or a test).
    static void ResetClassState();

    int StartOrder() const override { return 50; } // before the game manager's
    void Start() override;
    void Update() override;

private:
    void BuildElementTable();
    void SetShown(UiElement element, bool shown);
    void SetText(const engine::Ref<engine::Text>& label, const std::string& text);
    // Shows `text` on the label and, if the label follows a catalogue text, makes it follow this one.
    void ShowText(const engine::Ref<engine::Text>& label, const std::shared_ptr<ScriptableText>& text);
    void Tap();
    void BackKey();
    void OpenBuyItemPanel(const BallAsset& ballAsset);

    std::map<UiElement, engine::Ref<engine::GameObject>> uiElements;
    engine::Ref<MainManager> mainManager;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Text> ingameHighscoreText;
    engine::Ref<engine::Text> gemsAmountText;
    // The ball whose price the not-enough-gems panel was opened for.
    std::optional<BallAsset> wantedBall;
};

} // namespace velkar
