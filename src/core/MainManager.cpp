/*
 * Runs the rounds of the main scene, from building the ball and track to the end panels, and pays
 * out gems. The member state carries the phase: ResetGame leaves it Ready, StartGame makes it
 * Rolling, and then EndGame leads through Dying to GameOver, or LevelPassed through Finishing to
 * its panel, each after a timed Invoke. Another ResetGame prepares the next round or continues the
 * last one. Rewards arrive by two other paths, opened notifications and flags read when the
 * application resumes. The gem total and the chosen ball are also kept in the preferences.
 */
#include "core/MainManager.h"

#include "core/GameValues.h"
#include "core/ScoreManager.h"
#include "core/StoredNumber.h"
#include "services/GooglePlayGamesManager.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "track/Background.h"
#include "track/CameraFollow.h"
#include "track/Levels.h"
#include "track/Player.h"
#include "track/TrackDestoyer.h"
#include "track/TrackGenerator.h"
#include "services/AdmobManager.h"
#include "services/FirebaseManager.h"
#include "ui/UiController.h"

#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/NotificationsSdk.h"

namespace velkar {

// InstantiateUpdatedPlayer works from these class-wide references alone, so Awake must have set
// Instance and Start the buttons before a ball can be fully wired.
engine::Ref<MainManager> MainManager::Instance;
engine::Ref<UiController> MainManager::uiController;
engine::Ref<Player> MainManager::player;
engine::Ref<engine::GameObject> MainManager::InstantiatedBall;
// These three flags hold a reward until the application resumes; OnApplicationPause pays it and
// clears the flag.
bool MainManager::RewardPlayer = false;
bool MainManager::GiveGems = false;
bool MainManager::DoubleLevelGems = false;
engine::Ref<engine::GameObject> MainManager::leftButton;
engine::Ref<engine::GameObject> MainManager::rightButton;
int MainManager::gemsAmount = 0;
BallName MainManager::selectedBall = BallName::Default;

namespace {
const char* TrueFalse(bool v) { return v ? "True" : "False"; }
} // namespace

void MainManager::ResetClassState() {
    Instance.reset();
    uiController.reset();
    player.reset();
    InstantiatedBall.reset();
    RewardPlayer = GiveGems = DoubleLevelGems = false;
    leftButton.reset();
    rightButton.reset();
    gemsAmount = 0;
    selectedBall = BallName::Default;
}

void MainManager::Awake() { Instance = this; }

void MainManager::OnDestroy() {
    // A newer instance may have taken over in its own Awake, and its registration must survive the
    // end of the older one.
    if (Instance.get() == this) Instance.reset();
}

void MainManager::Score(int value) {
    score = value;
    // Fires once per arming: with a best of 40, a score of 40 does nothing, 41 shows the
    // particles, and 42 finds the check switched off.
    if (highscoreToCheck < value && checkHighscore) {
        checkHighscore = false;
        if (UiController* ui = uiController.get()) ui->ShowHighscoreParticles();
    }
    if (UiController* ui = uiController.get()) ui->UpdateScore(score);
}

void MainManager::GemsAmount(int64_t value) {
    // The 64-bit parameter lets a sum beyond the int range reach StoreNumber whole, along with the
    // limits. Memory and label then take the number it returns, not the one asked for.
    gemsAmount = StoreNumber(GameValues::GemsAmountKey, value, 0, MaxGems);
    if (UiController* ui = uiController.get()) ui->UpdateGemsAmount(gemsAmount);
}

void MainManager::SelectedBall(BallName value) {
    selectedBall = value;
    // selectedBall has to be set first, since the new ball is looked up from it. The choice itself
    // is saved, even if another ball's template had to stand in.
    InstantiateUpdatedPlayer();
    engine::PlayerPrefs::SetInt(GameValues::SelectedBallKey, static_cast<int>(value));
}

void MainManager::InstantiateUpdatedPlayer() {
    if (engine::GameObject* old = InstantiatedBall.get()) engine::Destroy(old);
    BallAsset record = ShopAssets::Find(selectedBall);
    if (!record.Prefab) {
        // Every ball is expected in the catalogue; play with the first one that has a template.
        engine::Log::Error("No ball template for " + std::string(ToString(selectedBall)) + "; using the first ball");
        for (const BallAsset& asset : ShopAssets::BallsArray) {
            if (asset.Prefab) {
                record = asset;
                break;
            }
        }
        if (!record.Prefab) return;
    }
    engine::GameObject* ball = engine::Instantiate(*record.Prefab);
    InstantiatedBall = ball;
    player = ball->GetComponent<Player>();
    Player* p = player.get();
    // A template without a Player component still leaves its ball in the scene, but with no speed,
    // buttons or background link.
    if (!p) return;
    p->mainManager = Instance;
    p->Speed(GameValues::InitialPlayerSpeed);
    p->ButtonSetup(leftButton.get(), rightButton.get());
    // The camera reads InstantiatedBall each frame; the background keeps the ball's transform, so
    // it is pointed at every new ball here, the shop's switches between runs included.
    if (MainManager* manager = Instance.get()) {
        if (Background* sky = manager->background) sky->PlayerTransform = &p->transform();
    }
}

void MainManager::Start() {
    // The references are filled before the gem total and ball are restored, because those two
    // calls already use the UI, the buttons and the background.
    leftButton = LeftButton;
    rightButton = RightButton;
    uiController = gameObject().GetComponent<UiController>();
    myShop = gameObject().GetComponent<Shop>();
    levels = gameObject().GetComponent<Levels>();
    background = gameObject().GetComponent<Background>();
    GemsAmount(StoredNumber(GameValues::GemsAmountKey, 0, 0, MaxGems));
    SelectedBall(static_cast<BallName>(StoredNumber(GameValues::SelectedBallKey, 0, 0, BallNameCount - 1)));
    if (background) background->GenerateGrid();
    if (Shop* shop = myShop.get()) shop->Initialize();
    ResetGame(false, false, true);
    gamesPlayed = 0;
    // Until the tutorial is passed, the UI's StartGame is called at once and the notification that
    // opened the application is not looked at.
    if (engine::PlayerPrefs::GetInt(GameValues::TutorialPassed, 0) == 0) {
        if (UiController* ui = uiController.get()) ui->StartGame();
        return;
    }
    PayNotificationReward();
}

void MainManager::PayNotificationReward() {
    const engine::sdk::NotificationsSdk* plugin = engine::sdk::Notifications();
    const std::optional<std::string> opened = plugin ? plugin->OpenedNotificationCallback() : std::nullopt;
    if (opened) PayNotificationReward(*opened);
}

void MainManager::PayNotificationReward(const std::string& opened) {
    UiController* ui = uiController.get();
    // The 24-hour reminder only reports an event. The other two also pay 50 gems, once each.
    if (opened == GameValues::LocalNotification24hCallback) {
        FirebaseManager::NotifactionOpenedEvent("24hours");
        return;
    }
    const bool fiftyGems = opened == GameValues::LocalNotification3DCallback;
    if (!fiftyGems && opened != GameValues::LocalNotification7DCallback) return;
    // The callback text doubles as the preference key that marks its reward as paid, so opening
    // the same reminder again neither pays nor reports.
    if (engine::PlayerPrefs::GetInt(opened, 0) != 0) return;
    FirebaseManager::NotifactionOpenedEvent(fiftyGems ? "3days" : "7days");
    IncreaseGems(50);
    if (ui) ui->ShowNotificationRewardPanel(false);
    engine::PlayerPrefs::SetInt(opened, 1);
}

void MainManager::Update() {
    // Taken only at the start menu, so a run in play or an end-of-run panel is never replaced.
    if (state != RunState::Ready || engine::PlayerPrefs::GetInt(GameValues::TutorialPassed, 0) == 0) return;
    engine::sdk::NotificationsSdk* plugin = engine::sdk::Notifications();
    if (!plugin) return;
    if (const std::optional<std::string> opened = plugin->TakeOpenedWhileRunning()) PayNotificationReward(*opened);
}

void MainManager::StartGame() {
    highscoreToCheck = ScoreManager::GetLocalHighscore();
    // Arms the particles only when there is a best still to beat. With a best of 0 and a score of
    // 0 they stay off, so a first run does not celebrate its first point.
    if (highscoreToCheck > score) checkHighscore = true;
    gamesPlayed += 1;
    GooglePlayGamesManager::AchievementGamesPlayed(gamesPlayed);
    if (Player* p = player.get()) p->SetEnabled(true);
    state = RunState::Rolling;
}

void MainManager::StartTutorial() {
    for (engine::GameObject* o : gameObject().engine().FindGameObjectsWithTag("track")) engine::Destroy(o);
    if (levels) levels->ChangeCameraColor(true);
    Player::InTutorial = true;
    if (Player* p = player.get()) p->SetEnabled(true);
    state = RunState::Tutorial;
}

// The flags give three cases: continueLastGame resumes the run that ended, resetScore starts over
// from zero, and neither of them moves on to the next level. showInterstitial has an effect only
// when the run is not continued.
void MainManager::ResetGame(bool continueLastGame, bool showInterstitial, bool resetScore) {
    engine::Log::Debug(std::string("continue: ") + TrueFalse(continueLastGame) + "  showInterstitial: " +
                      TrueFalse(showInterstitial) + " resetScore:  " + TrueFalse(resetScore));
    if (engine::GameObject* loader = loaderForLevel.get()) loader->SetActive(true);
    for (engine::GameObject* o : gameObject().engine().FindGameObjectsWithTag("track")) engine::Destroy(o);
    if (resetScore) {
        LastScore = 0;
    } else if (!continueLastGame && levels) {
        levels->CurrentLevel(levels->CurrentLevel() + 1);
    }
    InstantiateUpdatedPlayer();
    // Read after InstantiateUpdatedPlayer, which has just replaced the ball; a pointer taken
    // earlier would refer to the old one.
    Player* p = player.get();
    Player::GodMode = false;
    if (p) {
        p->mainManager = this;
        p->ButtonSetup(LeftButton.get(), RightButton.get());
    }
    TrackGenerator* generator = TrackGenerator::instance.get();
    if (continueLastGame) {
        if (levels) levels->ResetAfterContinue();
        if (generator) generator->GenerateNewTrack(true);
        auto* destroyer = gameObject().GetComponent<TrackDestoyer>();
        engine::Transform* second = destroyer ? destroyer->GetLastSegmentPosition() : nullptr;
        // Sets the ball off from the segment along the segment's own up direction, so it also fits
        // a tilted track. A position of (0, 2, 10) with up (0, 1, 0) gives (0, 3, 10).
        if (p && second) p->transform().SetPosition(second->position() + second->up());
        if (p) {
            // EndGame saved this speed; it replaces the initial speed that the new ball was given
            // when it was built.
            p->Speed(lastSpeed);
            p->isAccelerating = true;
        }
        AdmobManager::RewardedVideoShown = true;
        if (UiController* ui = uiController.get()) ui->ResetAfterRewardedVideo();
    } else {
        if (showInterstitial) RestartRule(resetScore);
        GemsInCurrentGame = 0;
        if (p) p->Speed(GameValues::InitialPlayerSpeed);
        AdmobManager::RewardedVideoShown = false;
        if (levels) levels->ResetLevels();
        if (generator) generator->GenerateNewTrack(false);
    }
    if (engine::Transform* holder = CameraHolder.get()) {
        // Comes after the ball has been placed, so the camera starts from its final position, or
        // from the origin when there is no ball.
        holder->SetPosition(p ? p->transform().position() : glm::vec3(0.0f));
        holder->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    // Both end panels switch the following off, so each new round has to switch it on again.
    SetCameraFollow(true);
    if (levels) levels->IgnoreLevelChange = false;
    Invoke(&MainManager::TurnLoaderOff, "TurnLoaderOff", 0.2f);
    state = RunState::Ready;
}

void MainManager::RestartRule(bool resetScore) {
    const int sessions = engine::PlayerPrefs::GetInt(GameValues::SessionsCounterKey, 0);
    const int showed = engine::PlayerPrefs::GetInt(GameValues::RateUsPanelShowedKey, 0);
    const int later = engine::PlayerPrefs::GetInt(GameValues::RateUsPanelLaterKey, 0);
    // Asks from the second launch on, and after one "later" again from the fifth. With later at 2,
    // or once showed is set, it does not ask. A restart that shows this panel shows no
    // interstitial and counts no death.
    if (sessions >= 2 && showed == 0 && (later == 0 || (sessions >= 5 && later == 1))) {
        if (UiController* ui = uiController.get()) ui->ShowRateUsPanel();
        return;
    }
    // ResetGame has already raised the level after a pass, so this is the level about to be
    // played: passing level 2 normally gives 3 and takes the first branch.
    const int level = levels ? levels->CurrentLevel() : 1;
    if (level > 2) {
        AdmobManager::ShowIntertitial();
    } else if (resetScore) {
        // On the first two levels only every fifth counted death brings an advertisement: the 5th,
        // 10th, 15th and so on. Passing a level there sets the count back to 0.
        numberOfDeaths += 1;
        if (numberOfDeaths % 5 == 0) AdmobManager::ShowIntertitialFiveDeaths();
    } else {
        numberOfDeaths = 0;
        AdmobManager::ShowIntertitial();
    }
}

void MainManager::SetCameraFollow(bool enabled) {
    engine::Transform* holder = CameraHolder.get();
    if (!holder) return;
    if (auto* follow = holder->gameObject().GetComponent<CameraFollow>()) follow->SetEnabled(enabled);
}

void MainManager::EndGame(float speed) {
    // Kept for a continued run, because ResetGame builds a new ball and the speed of the old one
    // would be lost.
    lastSpeed = speed;
    Invoke(&MainManager::ShowGameOverPanel, "ShowGameOverPanel", 1.5f);
    state = RunState::Dying;
}

void MainManager::ShowGameOverPanel() {
    SetCameraFollow(false);
    const bool highscore = ScoreManager::CheckNewScore(score);
    const bool canShowVideo = AdmobManager::CanShowRewardedVideo();
    // The video is offered only above 10 points: a score of 10 gets no offer, 11 does if a video
    // can be shown.
    if (UiController* ui = uiController.get()) ui->ShowGameOverPanel(highscore, canShowVideo && score > 10);
    GooglePlayGamesManager::PostScore(score);
    GooglePlayGamesManager::AchievementPointsInMultipleGames(score);
    state = RunState::GameOver;
}

void MainManager::LevelPassed() {
    // Saves the total reached so far; the ResetGame for the next level leaves LastScore alone,
    // while a restart sets it to 0.
    LastScore = score;
    SetCameraFollow(false);
    Invoke(&MainManager::ShowLevelPassedPanel, "ShowLevelPassedPanel", 2.0f);
    state = RunState::Finishing;
}

void MainManager::ShowLevelPassedPanel() {
    if (UiController* ui = uiController.get()) ui->ShowLevelPassedPanel(levels ? levels->CurrentLevel() : 1, GemsInCurrentGame);
    state = RunState::LevelPassed;
}

void MainManager::TurnLoaderOff() {
    if (engine::GameObject* loader = loaderForLevel.get()) loader->SetActive(false);
}

void MainManager::OnApplicationPause(bool paused) {
    if (paused) return;
    // One resume pays at most one reward, in this order; a second flag that is set waits for the
    // next resume.
    if (RewardPlayer) {
        ResetGame(true, true, false);
        RewardPlayer = false;
    } else if (GiveGems) {
        IncreaseGems(15);
        GiveGems = false;
        if (UiController* ui = uiController.get()) ui->GemsRewarded();
    } else if (DoubleLevelGems) {
        // With 12 gems in GemsInCurrentGame this adds 12 to the total, and the panel shows the
        // doubled 24.
        IncreaseGems(GemsInCurrentGame);
        if (UiController* ui = uiController.get()) {
            ui->ShowLevelPassedPanel(levels ? levels->CurrentLevel() : 1, 2 * GemsInCurrentGame);
        }
        DoubleLevelGems = false;
    }
}

MainManager::RunState MainManager::State() const {
    // Accelerating is worked out here and not stored, so code that reads the state member directly
    // sees Rolling during acceleration.
    if (state == RunState::Rolling) {
        const Player* p = player.get();
        if (p && p->isAccelerating) return RunState::Accelerating;
    }
    return state;
}

} // namespace velkar
