#include "support/GameFixture.h"
#include "support/Screens.h"

#include "core/GameValues.h"
#include "core/ScoreManager.h"
#include "scenes/FrameDrawing.h"
#include "scenes/SteeringInput.h"
#include "services/AdmobManager.h"
#include "track/Levels.h"
#include "track/Player.h"
#include "ui/UiController.h"

#include "platform/audio/AudioSource.h"
#include "platform/device/ChildProcess.h"
#include "platform/device/UrlOpener.h"
#include "platform/input/Input.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Clock.h"
#include "platform/sdk/LocalAds.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/sdk/NotificationInbox.h"
#include "platform/settings/Settings.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/Graphic.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

using namespace velkar;
namespace PlayerPrefs = engine::PlayerPrefs;

namespace {

constexpr int FramesPerSecond = 60;

// The main scene as a player meets it, on an installation that holds whatever `stored` writes
// (by default one that has played the tutorial). Runs are started, lost and passed through the
// screens' controls; only the ball's own end (the edge, the finish line) is brought about directly.
class Game {
public:
    explicit Game(const std::function<void()>& stored = velkar::testing::TutorialDone) {
        if (stored) stored();
        Open();
    }

    // Closes the game and starts it again on the same installation.
    void Relaunch() {
        scene_.reset();
        Open();
    }
    engine::Engine& Engine() { return scene_->Engine(); }
    MainManager& Manager() { return scene_->Manager(); }
    UiController& Ui() { return *MainManager::uiController.get(); }
    Context Now() const { return UiController::CurrentContext(); }
    void Frames(int n) { scene_->Frames(n); }
    void Seconds(double s) { Frames(static_cast<int>(s * FramesPerSecond + 0.5)); }
    bool Shown(std::string_view name) { return velkar::testing::Shown(Engine(), name); }
    bool Click(std::string_view name) { return velkar::testing::Click(Engine(), name); }
    std::string TextOf(std::string_view name) {
        engine::GameObject* o = Engine().Find(name, true);
        auto* t = o ? o->GetComponentInChildren<engine::Text>(true) : nullptr;
        return t ? t->text : "<no label " + std::string(name) + ">";
    }
    int Taps() { return Engine().Find("AudioManager")->GetComponent<engine::AudioSource>()->PlayCount(); }
    void Back() {
        engine::Input::InjectKey(engine::Action::Back, true);
        Frames(1);
        engine::Input::InjectKey(engine::Action::Back, false);
        Frames(1);
    }
    void Start() {
        Seconds(0.3); // the loader lifts
        ASSERT_TRUE(Click("StartButton"));
    }
    // A started run that ends on the edge with `score` at `speed`; the game-over panel is up after.
    void LoseRun(int score, float speed = 3.5f) {
        Start();
        Player* ball = MainManager::player.get();
        ball->Speed(speed);
        Manager().Score(score);
        Manager().EndGame(speed);
        engine::Destroy(&ball->gameObject());
        Seconds(1.6);
    }
    // A started run that crosses the finish line with `gems` picked up; the level panel is up after.
    void PassLevel(int gems, int score = 400) {
        Start();
        Manager().GemsInCurrentGame = gems;
        Manager().Score(score);
        Manager().LevelPassed();
        MainManager::player.get()->SetEnabled(false);
        Seconds(2.1);
    }
    void Resume() {
        Engine().NotifyPause(true);
        Frames(1);
        Engine().NotifyPause(false);
        Frames(1);
    }
    int Level() { return Manager().levels->CurrentLevel(); }

private:
    void Open() {
        scene_.emplace(MainSceneOptions{false, {}});
        Frames(1);
    }
    velkar::testing::FreshInstall install_;
    std::optional<velkar::testing::GameScene> scene_;
};

void Store(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }

// Stands in for the desktop's link handler: each link it is handed goes on a line of a file.
class LinkCatcher {
public:
    LinkCatcher() {
        std::ofstream(script_) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << links_.string() << "'\n";
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
        engine::UrlOpener::SetProgram(script_.string());
    }
    ~LinkCatcher() {
        engine::ChildProcess::WaitForAll(10.0);
        engine::UrlOpener::SetProgram("xdg-open");
    }
    // The links handed over so far, one a line.
    std::string Links() {
        EXPECT_TRUE(engine::ChildProcess::WaitForAll(10.0));
        return velkar_test::ReadBytes(links_.string());
    }

private:
    velkar_test::ScratchDir dir_;
    std::filesystem::path script_ = dir_.Path() / "open-link";
    std::filesystem::path links_ = dir_.Path() / "links.txt";
};

} // namespace

// Every context shows exactly its column of the element table and hides the rest, including the
// panels that only open over a context.
TEST(Screens, EachContextShowsExactlyItsElements) {
    // Columns: Start Exit Shop NotEnoughGems BuyItem Game Tutorial GameOver GameOverWithHighscore
    // LevelPassed AfterRewardedVideo NotificationReward.
    const char* matrix[UiElementCount] = {
        "xx..........", // StartingPanel
        "x.........x.", // StartButton
        ".....xx.....", // GamePanel
        ".......x....", // GameOverPanel
        "........x...", // GameOverPanelHighscore
        ".........x..", // LevelPassedPanel
        ".x..........", // ExitPanel
        "xx...x....x.", // ScoreText
        "x.x..x.xx.x.", // GemsCountText
        "xx.....xxx..", // BottomButtons
        "............", // RestartButton
        "............", // StartFromLastPointPopup
        "............", // RateUsPanel
        "..x.........", // ShopPanel
        "....x.......", // BuyItemPanel
        "...x........", // NotEnoughGems
        "............", // GemsButton
        "...........x", // NotificationReward
        "x....x....x.", // ProgressBarBackground
        "x....x....x.", // IngameHighscoreText
        "......x.....", // TutorialPanel
        "............", // NativeAd
    };
    Game game;
    UiController& ui = game.Ui();
    for (int c = 0; c < ContextCount; ++c) {
        const auto context = static_cast<Context>(c);
        // Open the panels that belong to no context first: every switch must hide them.
        for (UiElement loose : {UiElement::RestartButton, UiElement::StartFromLastPointPopup, UiElement::RateUsPanel,
                                UiElement::GemsButton, UiElement::NativeAd}) {
            ui.Element(loose)->SetActive(true);
        }
        ui.ShowShopDiamonds();
        ui.SwitchContext(context);
        EXPECT_EQ(game.Now(), context);
        for (int e = 0; e < UiElementCount; ++e) {
            const auto element = static_cast<UiElement>(e);
            engine::GameObject* o = ui.Element(element);
            ASSERT_NE(o, nullptr) << UiElementName(element);
            EXPECT_EQ(o->activeSelf(), matrix[e][c] == 'x')
                << UiElementName(element) << " in " << ContextName(context);
        }
    }
    ui.ShowShopDiamonds();
    ui.SwitchContext(Context::Shop);
    EXPECT_TRUE(game.Shown("CharactersSection")) << "the shop opens on its balls";
    EXPECT_FALSE(game.Shown("DiamondsSection"));

    ui.Element(UiElement::NativeAd)->SetActive(true);
    ASSERT_TRUE(game.Click("continueButton"));
    EXPECT_FALSE(game.Shown("NativeAd")) << "the native ad's continue control closes it";
    EXPECT_EQ(game.Now(), Context::Shop);
}

// The back key: one tap sound, then by screen; the rating prompt takes it first wherever it is open.
TEST(Screens, BackKeyInEveryContext) {
    struct Case {
        Context from;
        Context to;
        int taps; // the restart from game over taps once more
    };
    const Case cases[] = {
        {Context::Start, Context::Exit, 1},
        {Context::Exit, Context::Start, 1},
        {Context::Shop, Context::Start, 1},
        {Context::NotificationReward, Context::Start, 1},
        {Context::GameOver, Context::Start, 2},
        {Context::GameOverWithHighscore, Context::Start, 2},
        {Context::NotEnoughGems, Context::NotEnoughGems, 1},
        {Context::BuyItem, Context::BuyItem, 1},
        {Context::Game, Context::Game, 1},
        {Context::Tutorial, Context::Tutorial, 1},
        {Context::LevelPassed, Context::LevelPassed, 1},
        {Context::AfterRewardedVideo, Context::AfterRewardedVideo, 1},
    };
    Game game;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ContextName(c.from)));
        game.Ui().SwitchContext(c.from);
        game.Manager().Score(77);
        const int taps = game.Taps();
        game.Back();
        EXPECT_EQ(game.Now(), c.to);
        EXPECT_EQ(game.Taps() - taps, c.taps);
        if (c.taps == 2) {
            EXPECT_EQ(game.Manager().Score(), 0) << "back on game over restarts with score 0";
        }
    }

    // The back key on the start screen opens the quit confirmation; again, it goes back.
    game.Ui().SwitchContext(Context::Start);
    game.Back();
    EXPECT_TRUE(game.Shown("ExitPanel"));
    game.Back();
    EXPECT_TRUE(game.Shown("StartButton"));
    EXPECT_FALSE(game.Shown("ExitPanel"));

    for (Context under : {Context::Start, Context::GameOver, Context::Game}) {
        SCOPED_TRACE("prompt over " + std::string(ContextName(under)));
        game.Ui().SwitchContext(under);
        PlayerPrefs::SetInt(GameValues::RateUsPanelLaterKey, 0);
        game.Ui().ShowRateUsPanel();
        game.Back();
        EXPECT_FALSE(game.Shown("RateUsPanel"));
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::RateUsPanelLaterKey, 0), 1) << "the back key answers later";
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::RateUsPanelShowedKey, 0), 0);
        EXPECT_EQ(game.Now(), under);
    }
}

// The rating prompt opens at the first restart from a result screen when it is due, and then that
// restart counts no death; otherwise the restart is counted.
TEST(Screens, RatingPromptByLaunchCountAndAnswers) {
    struct Case {
        int launches, showed, later;
        bool opens;
    };
    const Case cases[] = {
        {1, 0, 0, false}, {1, 0, 1, false}, {1, 1, 0, false}, {1, 1, 1, false},
        {2, 0, 0, true},  {2, 0, 1, false}, {2, 1, 0, false}, {2, 1, 1, false},
        {4, 0, 0, true},  {4, 0, 1, false}, {4, 1, 0, false}, {4, 1, 1, false},
        {5, 0, 0, true},  {5, 0, 1, true},  {5, 1, 0, false}, {5, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("launches " + std::to_string(c.launches) + ", showed " + std::to_string(c.showed) + ", later " +
                     std::to_string(c.later));
        Game game([&] {
            velkar::testing::TutorialDone();
            Store(GameValues::SessionsCounterKey, c.launches);
            Store(GameValues::RateUsPanelShowedKey, c.showed);
            Store(GameValues::RateUsPanelLaterKey, c.later);
        });
        EXPECT_FALSE(game.Shown("RateUsPanel")) << "never at the scene's start";
        game.LoseRun(20);
        ASSERT_TRUE(game.Click("RestartButton"));
        EXPECT_EQ(game.Shown("RateUsPanel"), c.opens);
        EXPECT_EQ(game.Now(), Context::Start);
        EXPECT_EQ(game.Manager().numberOfDeaths, c.opens ? 0 : 1);
    }
}

TEST(Screens, RatingPromptAnswersAreStoredAndCloseIt) {
    struct Case {
        const char* control;
        int showed, later;
        const char* link; // the part of the opened link that tells where it leads
    };
    for (const Case c : {Case{"RateYesButton", 1, 0, "/store/apps/details?id="}, Case{"RateNoButton", 1, 0, "https://"},
                         Case{"RateLaterButton", 0, 1, nullptr}}) {
        SCOPED_TRACE(c.control);
        LinkCatcher handler;
        Game game([] {
            velkar::testing::TutorialDone();
            Store(GameValues::SessionsCounterKey, 5);
        });
        game.LoseRun(20);
        ASSERT_TRUE(game.Click("RestartButton"));
        ASSERT_TRUE(game.Shown("RateUsPanel"));
        const int taps = game.Taps();
        ASSERT_TRUE(game.Click(c.control));
        EXPECT_FALSE(game.Shown("RateUsPanel"));
        EXPECT_EQ(game.Taps() - taps, 1);
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::RateUsPanelShowedKey, 0), c.showed);
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::RateUsPanelLaterKey, 0), c.later);
        const std::string links = handler.Links();
        if (c.link) {
            EXPECT_EQ(links.rfind("https://", 0), 0u) << links;
            EXPECT_NE(links.find(c.link), std::string::npos) << links;
            EXPECT_EQ(std::count(links.begin(), links.end(), '\n'), 1) << links;
        } else {
            EXPECT_EQ(links, "") << "later opens nothing";
        }
        // Answered yes or no it never comes back; later comes back at the next restart from five launches on.
        game.LoseRun(20);
        ASSERT_TRUE(game.Click("RestartButton"));
        EXPECT_EQ(game.Shown("RateUsPanel"), c.later == 1);
    }
}

// The interstitial a restart from a result screen asks for: "Five_Deaths", "Default", or none ("").
std::string AskedOnRestart(Game& game, std::string_view control) {
    // The tutorial's placement marks "nothing asked since": the game asks for it only at the tutorial's end.
    AdmobManager::ShowIntertitialTutorial();
    EXPECT_TRUE(game.Click(control)) << control;
    const std::string asked = AdmobManager::Location();
    return asked == "Tap_To_Play" ? "" : asked;
}

// Levels 1 and 2 ask for the five-deaths interstitial at every fifth lost run and for the plain
// one at a next level, which clears the count; from level 3 on every restart asks for the plain one.
TEST(Screens, InterstitialsAskedByLevelAndDeaths) {
    Game game;
    for (int death = 1; death <= 10; ++death) {
        game.LoseRun(20);
        EXPECT_EQ(AskedOnRestart(game, "RestartButton"), death % 5 == 0 ? "Five_Deaths" : "") << "death " << death;
        EXPECT_EQ(game.Manager().numberOfDeaths, death);
        EXPECT_EQ(game.Level(), 1);
    }
    game.PassLevel(0);
    EXPECT_EQ(AskedOnRestart(game, "NextLevelButton"), "Default");
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Manager().numberOfDeaths, 0) << "a next level at level 1 or 2 clears the count";
    for (int death = 1; death <= 5; ++death) {
        game.LoseRun(20);
        EXPECT_EQ(AskedOnRestart(game, "RestartButton"), death == 5 ? "Five_Deaths" : "") << "level 2, death " << death;
    }

    // Passing level 2 leads to level 3, whose branch asks for the plain one and leaves the count.
    game.PassLevel(0);
    EXPECT_EQ(AskedOnRestart(game, "NextLevelButton"), "Default");
    EXPECT_EQ(game.Level(), 3);
    EXPECT_EQ(game.Manager().numberOfDeaths, 5);
    for (int i = 0; i < 3; ++i) {
        game.LoseRun(20);
        EXPECT_EQ(AskedOnRestart(game, "RestartButton"), "Default");
        EXPECT_EQ(game.Manager().numberOfDeaths, 5);
    }
    // Leaving the shop never asks for one.
    game.LoseRun(20);
    EXPECT_EQ(AskedOnRestart(game, "ShopButton"), "");
    AdmobManager::ResetClassState();
}

// With a rewarded video loaded, a lost run scoring above 10 is offered the second chance; 10 is not.
TEST(Screens, SecondChanceIsOfferedAboveTenWhenAVideoIsLoaded) {
    engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
    for (const int score : {10, 11}) {
        SCOPED_TRACE("score " + std::to_string(score));
        Game game;
        engine::Overlays::Reset();
        engine::Overlays::AttachTo(game.Engine());
        engine::sdk::LocalAdsConfig config;
        config.loadDelay = std::chrono::milliseconds(0);
        engine::sdk::LocalAds ads(config);
        game.Seconds(1.5); // the ads are initialised a second after the scene starts
        ASSERT_TRUE(ads.WaitForLoads(std::chrono::seconds(5)));
        game.Frames(1);
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        game.LoseRun(score);
        EXPECT_EQ(game.Shown("StartFromLastPointPopup"), score > 10);
        EXPECT_EQ(game.Shown("RestartButton"), score <= 10);
        if (score > 10) {
            ASSERT_TRUE(game.Click("ContinueButton"));
            game.Frames(1);
            EXPECT_NE(engine::Overlays::Top(), nullptr) << "the video comes up over the game";
            engine::Overlays::Top()->Answer("watch");
            game.Frames(2);
            EXPECT_EQ(game.Now(), Context::AfterRewardedVideo);
            EXPECT_FALSE(AdmobManager::CanShowRewardedVideo()) << "one continue per run";
        }
        AdmobManager::ResetClassState();
        engine::Overlays::Reset();
    }
}

// Game over shows the run's score and the stored best; only a score above the best is a new best.
TEST(Screens, GameOverPanelsByScore) {
    struct Case {
        int best, score;
        Context context;
        const char* bestShown;
    };
    const Case cases[] = {
        {500, 10, Context::GameOver, "500"},
        {500, 11, Context::GameOver, "500"},
        {500, 500, Context::GameOver, "500"},
        {500, 501, Context::GameOverWithHighscore, "501"},
        {0, 0, Context::GameOver, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("best " + std::to_string(c.best) + ", score " + std::to_string(c.score));
        Game game([&] {
            velkar::testing::TutorialDone();
            Store("VelkarLocalHighscore", c.best);
        });
        game.LoseRun(c.score);
        EXPECT_EQ(game.Now(), c.context);
        EXPECT_EQ(ScoreManager::GetLocalHighscore(), std::max(c.best, c.score));
        if (c.context == Context::GameOver) {
            EXPECT_EQ(game.TextOf("GameOverScoreText"), std::to_string(c.score));
            EXPECT_EQ(game.TextOf("HighscoreText"), c.bestShown);
        } else {
            EXPECT_EQ(game.TextOf("NewHighscoreText"), c.bestShown);
        }
        // No rewarded video is to be had here, so the restart is offered at once, never both.
        EXPECT_TRUE(game.Shown("RestartButton"));
        EXPECT_FALSE(game.Shown("StartFromLastPointPopup"));
        EXPECT_EQ(game.TextOf("IngameHighscoreText"), std::to_string(std::max(c.best, c.score)));
    }
}

// The second-chance offer counts down in its ring and hands over to the restart button at its end,
// on the same screen.
TEST(Screens, SecondChanceCountdownEndsInTheRestartButton) {
    Game game;
    game.LoseRun(40);
    game.Ui().ShowGameOverPanel(false, true);
    EXPECT_TRUE(game.Shown("StartFromLastPointPopup"));
    EXPECT_FALSE(game.Shown("RestartButton"));
    game.Frames(2);
    EXPECT_EQ(game.TextOf("Seconds"), "5");
    game.Seconds(1.5);
    EXPECT_EQ(game.TextOf("Seconds"), "4");
    game.Seconds(4.0);
    EXPECT_FALSE(game.Shown("StartFromLastPointPopup"));
    EXPECT_TRUE(game.Shown("RestartButton"));
    EXPECT_EQ(game.Now(), Context::GameOver);
    // Shown again, the offer counts from the start once more.
    game.Ui().ShowGameOverPanel(true, true);
    game.Frames(2);
    EXPECT_EQ(game.TextOf("Seconds"), "5");
    EXPECT_EQ(game.Now(), Context::GameOverWithHighscore);
}

// A continue bought with a video puts the lost run back exactly where it was.
TEST(Screens, ContinueRestoresScoreSpeedAndGems) {
    Game game;
    game.PassLevel(3, 250);
    ASSERT_TRUE(game.Click("NextLevelButton"));
    game.Seconds(0.3);
    ASSERT_TRUE(game.Click("StartButton"));
    game.Manager().GemsInCurrentGame = 6;
    MainManager::player.get()->Speed(3.437f);
    const int score = game.Manager().Score();
    ASSERT_EQ(score, 250 + 437);
    game.Manager().EndGame(3.437f);
    engine::Destroy(MainManager::InstantiatedBall.get());
    game.Seconds(1.6);
    ASSERT_EQ(game.Now(), Context::GameOverWithHighscore);

    MainManager::RewardPlayer = true;
    game.Resume();
    EXPECT_FALSE(MainManager::RewardPlayer);
    EXPECT_EQ(game.Now(), Context::AfterRewardedVideo);
    EXPECT_TRUE(game.Shown("StartButton"));
    EXPECT_EQ(game.Manager().Score(), score);
    EXPECT_EQ(game.TextOf("ScoreText"), std::to_string(score));
    EXPECT_FLOAT_EQ(MainManager::player.get()->Speed(), 3.437f);
    EXPECT_EQ(game.Manager().GemsInCurrentGame, 6);
    EXPECT_EQ(game.Level(), 2);

    ASSERT_TRUE(game.Click("StartButton"));
    EXPECT_EQ(game.Now(), Context::Game);
    game.Seconds(1.0);
    EXPECT_GT(MainManager::player.get()->Speed(), 3.437f) << "a continued run accelerates at once";
    EXPECT_GT(game.Manager().Score(), score);
}

// Restart keeps the score and moves on from the level panel, and clears it from game over.
TEST(Screens, RestartFromLevelPassedAgainstGameOver) {
    Game game;
    game.PassLevel(2, 320);
    ASSERT_TRUE(game.Shown("NextLevelButton"));
    ASSERT_TRUE(game.Click("NextLevelButton"));
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Manager().Score(), 320);
    EXPECT_EQ(game.Manager().LastScore, 320);
    EXPECT_EQ(game.TextOf("ScoreText"), "320");

    game.LoseRun(900);
    ASSERT_TRUE(game.Click("RestartButton"));
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Manager().Score(), 0);
    EXPECT_EQ(game.Manager().LastScore, 0);
    EXPECT_EQ(game.TextOf("ScoreText"), "0");
}

TEST(Screens, LevelPanelAndDoubleGems) {
    Game game([] {
        velkar::testing::TutorialDone();
        Store(GameValues::GemsAmountKey, 30);
    });
    game.PassLevel(4);
    EXPECT_EQ(game.Now(), Context::LevelPassed);
    EXPECT_EQ(game.TextOf("FinishedLevelText"), "1");
    EXPECT_EQ(game.TextOf("LevelGemsText"), "4 COLLECTED");
    EXPECT_FALSE(game.Shown("DoubleLevelGemsButton")) << "no rewarded video is to be had";
    EXPECT_FALSE(game.Shown("LevelsPassedRewardPanel"));

    MainManager::DoubleLevelGems = true;
    const int sounds = game.Taps();
    game.Resume();
    EXPECT_EQ(game.Taps(), sounds) << "the refresh is no second level passed: no success sound";
    EXPECT_FALSE(MainManager::DoubleLevelGems);
    EXPECT_EQ(MainManager::GemsAmount(), 34);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, 0), 34);
    EXPECT_EQ(game.TextOf("GemsCountText"), "34");
    EXPECT_EQ(game.TextOf("LevelGemsText"), "8 COLLECTED");
    EXPECT_FALSE(game.Shown("DoubleLevelGemsButton"));
    EXPECT_EQ(game.Now(), Context::LevelPassed);

    // Two flags at one resume: the bonus gems come first, the doubling waits for the next one.
    MainManager::GiveGems = MainManager::DoubleLevelGems = true;
    game.Resume();
    EXPECT_EQ(MainManager::GemsAmount(), 49);
    EXPECT_TRUE(MainManager::DoubleLevelGems);
    game.Resume();
    EXPECT_EQ(MainManager::GemsAmount(), 53);
    EXPECT_FALSE(MainManager::DoubleLevelGems);
}

// The high-score effect plays once per started run, when the run first passes the best it began
// below, and never when there was no best to beat.
TEST(Screens, HighscoreEffectAtMostOncePerRun) {
    auto effects = [](Game& game) {
        int n = 0;
        for (engine::Transform* child : game.Engine().Find("Canvas")->transform().children()) {
            n += child->gameObject().name == "HighscoreParticles" && !child->gameObject().IsDestroyed() ? 1 : 0;
        }
        return n;
    };
    {
        Game game;
        game.Start();
        game.Manager().Score(50);
        EXPECT_EQ(effects(game), 0) << "no best to beat";
    }
    Game game([] {
        velkar::testing::TutorialDone();
        Store("VelkarLocalHighscore", 100);
    });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        game.Start();
        game.Manager().Score(100);
        EXPECT_EQ(effects(game), 0);
        game.Manager().Score(101);
        game.Manager().Score(140);
        EXPECT_EQ(effects(game), 1);
        game.Seconds(2.0);
        EXPECT_EQ(effects(game), 0) << "the effect ends itself";
        game.Manager().Score(150);
        EXPECT_EQ(effects(game), 0);
        game.Manager().EndGame(3.2f);
        engine::Destroy(MainManager::InstantiatedBall.get());
        game.Seconds(1.6);
        Store("VelkarLocalHighscore", 100);
        ASSERT_TRUE(game.Click("RestartButton"));
    }
}

// The tutorial plays at the first launch only: its lesson, its end control, and never again.
TEST(Screens, TutorialOncePerInstallationAcrossARestart) {
    Game game(nullptr);
    EXPECT_EQ(game.Now(), Context::Tutorial);
    EXPECT_TRUE(game.Shown("TutorialPanel"));
    EXPECT_TRUE(game.Shown("TutorialButtons"));
    EXPECT_FALSE(game.Shown("TutorialRestartButton"));
    EXPECT_EQ(game.TextOf("TutorialDescriptionText"), "Tap left and right\nto change direction");
    EXPECT_TRUE(Player::InTutorial);
    EXPECT_EQ(game.Engine().FindGameObjectsWithTag("track").size(), 0u) << "the tutorial has no road";

    auto tap = [&](bool left) {
        engine::GameObject* button = (left ? game.Manager().LeftButton : game.Manager().RightButton).get();
        const int pointer = left ? SteeringInput::LeftPointerId : SteeringInput::RightPointerId;
        SteeringInput::Press(button, pointer, true);
        game.Frames(5);
        SteeringInput::Press(button, pointer, false);
        game.Frames(5);
    };
    tap(true);
    EXPECT_EQ(game.TextOf("TutorialDescriptionText"), "Tap left and right\nto change direction");
    tap(false);
    EXPECT_EQ(game.TextOf("TutorialDescriptionText"), "Good!");
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::TutorialPassed, 0), 0);
    tap(true);
    EXPECT_TRUE(game.Shown("TutorialRestartButton"));
    EXPECT_FALSE(game.Shown("TutorialButtons"));
    EXPECT_FALSE(game.Shown("TutorialDescriptionText"));
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::TutorialPassed, 0), 1);

    ASSERT_TRUE(game.Click("TutorialRestartButton"));
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_EQ(game.Engine().FindGameObjectsWithTag("track").size() > 0, true) << "a road for the first run";

    game.Relaunch();
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_FALSE(game.Shown("TutorialPanel"));
    game.Start();
    EXPECT_EQ(game.Now(), Context::Game);
    EXPECT_FALSE(Player::InTutorial);
    EXPECT_TRUE(MainManager::player.get()->enabled());
}

// Passing level 5 hands out the cat ball once per installation.
TEST(Screens, LevelFiveHandsOutTheCatOnce) {
    const std::string catKey = std::string(GameValues::OwnedBallKey) + "Cat";
    Game game([] {
        velkar::testing::TutorialDone();
        Store(GameValues::CurrentLevelKey, 4);
    });
    game.PassLevel(1);
    EXPECT_FALSE(game.Shown("LevelsPassedRewardPanel")) << "level 4 pays no ball";
    ASSERT_TRUE(game.Click("NextLevelButton"));
    game.PassLevel(1);
    ASSERT_EQ(game.TextOf("FinishedLevelText"), "5");
    EXPECT_TRUE(game.Shown("LevelsPassedRewardPanel"));
    const int taps = game.Taps();
    ASSERT_TRUE(game.Click("RewardOkButton"));
    EXPECT_EQ(game.Taps(), taps) << "the reward's OK plays no sound";
    EXPECT_FALSE(game.Shown("LevelsPassedRewardPanel"));
    EXPECT_EQ(PlayerPrefs::GetInt(catKey, 0), 1);
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Cat);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SelectedBallKey, 0), static_cast<int>(BallName::Cat));
    EXPECT_EQ(MainManager::InstantiatedBall.get()->name.rfind("Cat", 0), 0u);
    EXPECT_EQ(game.Now(), Context::LevelPassed);
    ASSERT_TRUE(game.Click("NextLevelButton"));
    EXPECT_EQ(game.Level(), 6);

    PlayerPrefs::SetInt(GameValues::CurrentLevelKey, 5);
    game.Relaunch();
    game.PassLevel(1);
    ASSERT_EQ(game.TextOf("FinishedLevelText"), "5");
    EXPECT_FALSE(game.Shown("LevelsPassedRewardPanel")) << "the cat is owned already";
}

// Opening the game from a reward reminder pays 50 gems once; the one-day reminder pays nothing.
TEST(Screens, ReminderRewardsArePaidOnce) {
    struct Case {
        const char* callback;
        int paid;
    };
    for (const Case c : {Case{"FiftyGemsNotificationCallback", 50}, Case{"UnlockNewBallNotificationCallback", 50},
                         Case{"24hNotificationCallback", 0}, Case{"SomethingElse", 0}}) {
        SCOPED_TRACE(c.callback);
        engine::sdk::LocalNotifications::Config opened;
        opened.openedWith = c.callback;
        engine::sdk::LocalNotifications plugin(opened);
        Game game([] {
            velkar::testing::TutorialDone();
            Store(GameValues::GemsAmountKey, 5);
        });
        EXPECT_EQ(MainManager::GemsAmount(), 5 + c.paid);
        EXPECT_EQ(game.TextOf("GemsCountText"), std::to_string(5 + c.paid));
        EXPECT_EQ(game.Now(), c.paid ? Context::NotificationReward : Context::Start);
        if (c.paid) {
            EXPECT_TRUE(game.Shown("NotificationRewardGemsImage"));
            EXPECT_FALSE(game.Shown("NotificationRewardBugImage"));
            EXPECT_EQ(PlayerPrefs::GetInt(c.callback, 0), 1);
            ASSERT_TRUE(game.Click("NotificationOkButton"));
            EXPECT_EQ(game.Now(), Context::Start);
        }
        // Opened from the same reminder again.
        game.Relaunch();
        EXPECT_EQ(MainManager::GemsAmount(), 5 + c.paid);
        EXPECT_EQ(game.Now(), Context::Start);
        EXPECT_FALSE(game.Shown("NotificationReward"));
    }
    // A first launch begins with the tutorial and pays nothing.
    engine::sdk::LocalNotifications::Config opened;
    opened.openedWith = "FiftyGemsNotificationCallback";
    engine::sdk::LocalNotifications plugin(opened);
    Game first(nullptr);
    EXPECT_EQ(first.Now(), Context::Tutorial);
    EXPECT_EQ(MainManager::GemsAmount(), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("FiftyGemsNotificationCallback", 0), 0);
}

// A reminder opened while the game runs reaches it through the data folder's inbox and pays as one
// that started the game, but only once the player is back at the start menu: never over a run or
// its game-over panel.
TEST(Screens, AReminderOpenedWhileTheGameRunsPaysBackAtTheStartMenu) {
    velkar_test::ScratchDir folder;
    engine::sdk::LocalNotifications::Config config;
    config.inboxDir = folder.Path().string();
    engine::sdk::LocalNotifications plugin(config);
    Game game([] {
        velkar::testing::TutorialDone();
        Store(GameValues::SessionsCounterKey, 3);
    });
    game.Start();
    ASSERT_EQ(engine::sdk::NotificationInbox::Deliver(folder.Path().string(), "FiftyGemsNotificationCallback"), "");
    plugin.ShowDue(engine::Clock::Now());
    game.Seconds(0.5);
    EXPECT_EQ(MainManager::GemsAmount(), 0) << "paid in the middle of a run";
    EXPECT_EQ(game.Now(), Context::Game);
    game.Manager().EndGame(3.5f);
    engine::Destroy(&MainManager::player.get()->gameObject());
    game.Seconds(1.6);
    EXPECT_EQ(MainManager::GemsAmount(), 0) << "paid over the game-over panel";
    ASSERT_TRUE(game.Click("RestartButton"));
    game.Frames(2);
    EXPECT_EQ(MainManager::GemsAmount(), 50);
    EXPECT_EQ(game.Now(), Context::NotificationReward);
    EXPECT_EQ(PlayerPrefs::GetInt("FiftyGemsNotificationCallback", 0), 1);
    ASSERT_TRUE(game.Click("NotificationOkButton"));

    // The same reminder opened again pays nothing more.
    ASSERT_EQ(engine::sdk::NotificationInbox::Deliver(folder.Path().string(), "FiftyGemsNotificationCallback"), "");
    plugin.ShowDue(engine::Clock::Now());
    game.Frames(2);
    EXPECT_EQ(MainManager::GemsAmount(), 50);
    EXPECT_EQ(game.Now(), Context::Start);
}

// The sound control switches sound off and on again and shows which; the tap is heard only as
// sound goes off.
TEST(Screens, SoundToggleTwice) {
    Game game;
    EXPECT_EQ(game.TextOf("SoundButtonCaption"), "SOUND ON");
    int taps = game.Taps();
    ASSERT_TRUE(game.Click("SoundButton"));
    game.Frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1), 0);
    EXPECT_EQ(game.Taps() - taps, 1) << "heard while switching off";
    EXPECT_EQ(game.TextOf("SoundButtonCaption"), "SOUND OFF");
    taps = game.Taps();
    ASSERT_TRUE(game.Click("SoundButton"));
    game.Frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1), 1);
    EXPECT_EQ(game.Taps() - taps, 0) << "silent while switching on";
    EXPECT_EQ(game.TextOf("SoundButtonCaption"), "SOUND ON");

    // A stored value other than 0 or 1 means off and is left alone.
    PlayerPrefs::SetInt(GameValues::SoundSettingKey, 2);
    ASSERT_TRUE(game.Click("SoundButton"));
    game.Frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SoundSettingKey, 1), 2);
    EXPECT_EQ(game.TextOf("SoundButtonCaption"), "SOUND OFF");
}

// More games opens the publisher's page of the store; the leaderboard and shop controls are on the
// menu row too.
TEST(Screens, MoreGamesOpensThePublishersPage) {
    Game game;
    LinkCatcher handler;
    const int taps = game.Taps();
    ASSERT_TRUE(game.Click("MoreGamesButton"));
    EXPECT_EQ(game.Taps() - taps, 1);
    const std::string links = handler.Links();
    EXPECT_EQ(links.rfind("https://", 0), 0u) << links;
    const auto id = links.find("/store/apps/dev?id=");
    ASSERT_NE(id, std::string::npos) << links;
    EXPECT_EQ(links.size() - (id + std::string("/store/apps/dev?id=").size()), 19u + 1u) << "a 19-digit developer id";
    ASSERT_TRUE(game.Click("ShopButton"));
    EXPECT_EQ(game.Now(), Context::Shop);
    EXPECT_TRUE(game.Shown("GemsCountText")) << "the balance shows over the shop";
}

// The quit confirmation opens from the start screen's control, cancels back, and quits the game.
TEST(Screens, QuitConfirmation) {
    Game game;
    ASSERT_TRUE(game.Click("ExitButton"));
    EXPECT_EQ(game.Now(), Context::Exit);
    EXPECT_TRUE(game.Shown("ExitPanel"));
    EXPECT_FALSE(game.Click("StartButton")) << "the start button is not on the quit confirmation";
    ASSERT_TRUE(game.Click("CancelQuitButton"));
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_FALSE(game.Engine().QuitRequested());
    ASSERT_TRUE(game.Click("ExitButton"));
    ASSERT_TRUE(game.Click("QuitButton"));
    EXPECT_TRUE(game.Engine().QuitRequested());
}

// Played from the keyboard alone: Enter on the start screen presses PLAY, and the quit dialog that
// Enter opens takes the focus in and gives it back to the control that opened it.
TEST(Screens, TheKeyboardStartsOnPlayAndFollowsTheQuitDialog) {
    auto button = [](engine::Engine& e, std::string_view name) { return e.Find(name)->GetComponent<engine::Button>(); };
    auto enter = [](Game& game) {
        const bool pressed = engine::EventSystem::SubmitFocused(game.Engine());
        game.Frames(1);
        return pressed;
    };
    // What the player sees each frame: drawing the screen puts the focus ring where it can be reached.
    auto draw = [](Game& game) {
        engine::DrawList list;
        BuildFrame(game.Engine(), list);
        return engine::EventSystem::Focused();
    };
    {
        Game game;
        engine::EventSystem::Reset();
        game.Seconds(0.3);
        ASSERT_TRUE(enter(game)) << "Enter with no focus";
        EXPECT_EQ(game.Now(), Context::Game);
    }
    Game game;
    engine::EventSystem::Reset();
    game.Seconds(0.3);
    engine::EventSystem::SetFocus(button(game.Engine(), "ExitButton"));
    ASSERT_TRUE(enter(game));
    ASSERT_EQ(game.Now(), Context::Exit);
    EXPECT_EQ(draw(game), button(game.Engine(), "CancelQuitButton")) << "the ring is in the dialog, not behind it";
    ASSERT_TRUE(enter(game));
    EXPECT_EQ(game.Now(), Context::Start);
    EXPECT_FALSE(game.Engine().QuitRequested());
    EXPECT_EQ(draw(game), button(game.Engine(), "ExitButton")) << "back on the control that opened it";
    engine::EventSystem::Reset();
}
