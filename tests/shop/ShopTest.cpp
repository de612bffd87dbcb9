#include "support/GameFixture.h"

#include "core/GameValues.h"
#include "scenes/AutopilotDriver.h"
#include "scenes/ShopScreens.h"
#include "shop/BallOwnership.h"
#include "shop/Shop.h"
#include "shop/ShopAssets.h"
#include "services/AdmobManager.h"
#include "shop/ShopType.h"
#include "track/Background.h"
#include "track/Levels.h"
#include "track/Player.h"
#include "ui/AndroidToast.h"
#include "ui/UiController.h"

#include "platform/device/Toast.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/runtime/Engine.h"
#include "platform/sdk/LocalAds.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velkar;
namespace PlayerPrefs = engine::PlayerPrefs;
using engine::GameObject;

namespace {

class ShopTest : public ::testing::Test {
protected:
    // Runs after install_ has been built, so these writes land in the fresh install, and before
    // any launch, so the scene already finds them when it loads.
    ShopTest() {
        engine::Toast::Clear();
        AndroidToast::Initialize();
        // The tutorial is behind this player, so the first frame leaves the game at the start screen.
        PlayerPrefs::SetInt(GameValues::TutorialPassed, 1);
        // With no selected ball stored, the game takes Default as the selected one, so a plain
        // launch shows its SelectedButton.
        PlayerPrefs::SetInt(OwnedKey(BallName::Default), 1);
    }
    ~ShopTest() override {
        // The stand-in's workers go before the engine their notices post to.
        ads_.reset();
        game_.reset();
        engine::Overlays::Reset();
        // The ad manager's state is static, for example RewardedVideoShown, which a test below
        // sets to true. Without this reset it would reach the next test in the same process.
        AdmobManager::ResetClassState();
        engine::Toast::Clear();
    }

    // The desktop's ads stand-in, loading at once, so that a rewarded video is ready once the
    // ad manager has asked for one.
    void InstallAds() {
        engine::Settings::Load(std::string(VELKAR_SOURCE_ASSETS) + "/settings.json", {});
        engine::sdk::LocalAdsConfig config;
        config.loadDelay = std::chrono::milliseconds(0);
        ads_ = std::make_unique<engine::sdk::LocalAds>(config);
    }
    // Frames until the ad manager has started (a second after the scene) and its loads reported.
    void SettleAds() {
        // 70 frames of a sixtieth are about 1.17 seconds, just past the ad manager's one-second
        // start.
        Frames(70);
        // The loads finish on worker threads in real time, so stepping frames alone would not wait
        // for them. A failure here leaves only this helper, not the test, so callers that depend
        // on a video check CanShowRewardedVideo themselves.
        ASSERT_TRUE(ads_->WaitForLoads(std::chrono::seconds(2)));
        // The workers post their notices to the engine, and one more frame lets it deliver them.
        Frames(1);
    }

    // Starts the game on whatever the preferences hold now. References and pointers taken from an
    // earlier launch must not be used after it.
    void Launch() {
        engine::Overlays::Reset();
        AdmobManager::ResetClassState();
        // On a second launch the assignment builds the new Game first and destroys the old one
        // after, so for a moment both exist. Restart avoids this by dropping the old one itself.
        game_ = std::make_unique<Game>();
        engine::Overlays::AttachTo(game_->engine);
        // The scene has to be registered with this engine before LoadScene can find it by its
        // index.
        RegisterMainScene(game_->engine, MainSceneOptions{false, {}});
        game_->engine.LoadScene(MainSceneIndex);
        Frames(1);
    }
    // The game quits without saving and starts again: only what reached storage is read back.
    void Restart() {
        // The game goes before the store is closed, so nothing in it can use the preferences in
        // between. The path is read while the store is still open, because the same file is opened
        // again.
        game_.reset();
        const std::string file = PlayerPrefs::FilePath();
        PlayerPrefs::Close();
        PlayerPrefs::Open(file);
        Launch();
    }
    // Game time advances by a fixed step, so 60 frames are one second of play however fast the
    // test runs.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) game_->engine.Step(1.0f / 60.0f);
    }

    // These accessors look the object up at every call, so they follow a relaunch. They need a
    // launched game, as they dereference without a check.
    MainManager& Manager() { return *MainManager::Instance.get(); }
    engine::Engine& Engine() { return game_->engine; }
    UiController& Ui() { return *MainManager::uiController.get(); }
    Shop& TheShop() { return *Manager().myShop.get(); }

    // The grid's entries, in order, without those already destroyed this frame.
    std::vector<GameObject*> Entries() {
        // A rebuilt grid may still hold its old children until the frame ends; counting them would
        // show a ball twice. The pointers last until the next rebuild.
        std::vector<GameObject*> out;
        for (engine::Transform* t : TheShop().BallSelectContent.get()->children()) {
            if (!t->gameObject().IsDestroyed()) out.push_back(&t->gameObject());
        }
        return out;
    }
    // Records a failure for a missing ball and hands back the first entry, so the test can go on
    // to report more. The grid must hold at least one entry for that.
    GameObject& Entry(BallName ball) {
        for (GameObject* o : Entries()) {
            if (o->name == ToString(ball)) return *o;
        }
        ADD_FAILURE() << "no grid entry for " << ToString(ball);
        return *Entries().front();
    }
    // The one button under a grid entry: "PrizeButton", "OwnedButton" or "SelectedButton".
    GameObject& ButtonOf(BallName ball) {
        // The count is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        const auto& children = Entry(ball).transform().children();
        EXPECT_EQ(children.size(), 1u) << ToString(ball) << " shows exactly one button";
        return children.front()->gameObject();
    }
    // The name of the button's object is how the tests tell a ball's state: for sale, owned, or
    // owned and selected.
    std::string ButtonKind(BallName ball) { return ButtonOf(ball).name; }
    // A tap as a player gives it: once the screen has settled (the loader that a reset raises is
    // gone and the grid is laid out), a press and a release on the control's centre.
    void Tap(GameObject& control) {
        // 15 frames are a quarter of a second of game time.
        Frames(15);
        // A control without a Button ends this helper only; the test itself goes on, with the tap
        // not made.
        ASSERT_NE(control.GetComponent<engine::Button>(), nullptr) << control.name << " is a button";
        // Taken after the settling frames, since layout may have moved the control. With min at
        // 100 and a size of 40, the centre is 120.
        const engine::RectTransform::Rect r = control.GetComponent<engine::RectTransform>()->CanvasRect();
        const glm::vec2 centre = r.min + r.size * 0.5f;
        engine::EventSystem::PointerDown(game_->engine, centre);
        engine::EventSystem::PointerUp(game_->engine, centre);
        // The frame after the release lets the effects of the tap show. A tap that rebuilds the
        // grid destroys the tapped button, so look it up again before using it further.
        Frames(1);
    }
    void TapPrice(BallName ball) { Tap(ButtonOf(ball)); }
    // The true argument includes inactive objects, which Shown relies on when it asks about a
    // hidden panel.
    GameObject& Named(const std::string& name) {
        GameObject* o = game_->engine.Find(name, true);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The first object of that name under the object named `root`.
    GameObject& Under(const std::string& root, const std::string& name) {
        // Searches depth first, testing a child before what lies below it. The root is needed
        // because names such as CloseButton occur under several panels. The lambda is kept in a
        // std::function so that it can call itself.
        std::function<GameObject*(GameObject&)> find = [&](GameObject& o) -> GameObject* {
            for (engine::Transform* child : o.transform().children()) {
                if (child->gameObject().name == name) return &child->gameObject();
                if (GameObject* deeper = find(child->gameObject())) return deeper;
            }
            return nullptr;
        };
        GameObject* found = find(Named(root));
        if (!found) ADD_FAILURE() << "no " << name << " under " << root;
        // Falls back to the root so that there is always an object to refer to after the failure
        // is recorded.
        return found ? *found : Named(root);
    }
    // An object counts as shown only when its parents are active too, so a section in a closed
    // panel is not shown.
    bool Shown(const std::string& name) { return Named(name).activeInHierarchy(); }
    // Gives an empty string when no toast is up at this moment.
    std::string ToastShowing() { return engine::Toast::Current(engine::Time::realtimeSinceStartup()); }

    // Prices come from the catalogue, so the expected amounts follow a price change.
    static int Price(BallName ball) { return ShopAssets::Find(ball).Prize; }

private:
    // physics refers to engine, so engine is declared first: it is built before physics and
    // destroyed after it.
    struct Game {
        engine::Engine engine;
        engine::PhysicsWorld physics{engine};
    };
    // Declared first, so the install exists before the constructor body writes preferences and is
    // still there while the game is taken down.
    velkar::testing::FreshInstall install_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<engine::sdk::LocalAds> ads_;
};

// Sets up the three button states before the launch: Cat is owned and selected, Default is owned
// but no longer selected, and the rest are for sale, Rocket among them in spite of its stored 2.
TEST_F(ShopTest, GridListsTheNineBallsEachWithTheButtonItsOwnershipCalls) {
    PlayerPrefs::SetInt(OwnedKey(BallName::Cat), 1);
    PlayerPrefs::SetInt(GameValues::SelectedBallKey, static_cast<int>(BallName::Cat));
    // Only 1 means owned.
    PlayerPrefs::SetInt(OwnedKey(BallName::Rocket), 2);
    Launch();

    const std::vector<GameObject*> entries = Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(BallNameCount));
    // Counted over the whole grid, so a second selected ball fails the test.
    int selected = 0;
    for (int v = 0; v < BallNameCount; ++v) {
        const auto ball = static_cast<BallName>(v);
        SCOPED_TRACE(std::string(ToString(ball)));
        EXPECT_EQ(entries[static_cast<std::size_t>(v)]->name, ToString(ball)) << "enumeration order";
        const auto* picture = entries[static_cast<std::size_t>(v)]->GetComponent<engine::Image>();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->unitVertices, ShopAssets::Find(ball).ShopSprite->unitVertices);
        // The picture must not catch the pointer, as the entry's button is what a player taps.
        EXPECT_FALSE(picture->raycastTarget);
        const std::string kind = ButtonKind(ball);
        selected += kind == "SelectedButton" ? 1 : 0;
        if (ball == BallName::Cat) {
            EXPECT_EQ(kind, "SelectedButton");
        } else if (ball == BallName::Default) {
            EXPECT_EQ(kind, "OwnedButton");
        } else {
            EXPECT_EQ(kind, "PrizeButton");
            EXPECT_EQ(ButtonOf(ball).GetComponentInChildren<engine::Text>(true)->text, std::to_string(Price(ball)));
        }
    }
    EXPECT_EQ(selected, 1);
}

TEST_F(ShopTest, BallWithoutCatalogueRecordStillGetsAnEntryWithoutPictureAtPriceZero) {
    Launch();
    // The record is taken out of the running game's catalogue, so the grid has to be rebuilt by
    // hand to notice. The grid follows the enumeration rather than the catalogue, which is why the
    // number of entries stays the same.
    std::erase_if(ShopAssets::BallsArray, [](const BallAsset& a) { return a.Name == BallName::Lion; });
    TheShop().UpdateShop();
    Frames(1);
    ASSERT_EQ(Entries().size(), static_cast<std::size_t>(BallNameCount));
    EXPECT_TRUE(Entry(BallName::Lion).GetComponent<engine::Image>()->unitVertices.empty());
    EXPECT_EQ(ButtonOf(BallName::Lion).GetComponentInChildren<engine::Text>(true)->text, "0");
}

TEST_F(ShopTest, TappingAnOwnedBallMovesTheSelectedButtonAndTheSelectedOneDoesNothing) {
    PlayerPrefs::SetInt(OwnedKey(BallName::Turtle), 1);
    Launch();
    Ui().ShowShop();
    ASSERT_EQ(ButtonKind(BallName::Default), "SelectedButton");

    // One tap has to change the static selection, the stored selection, the ball in play and the
    // grid, so each is checked.
    Tap(ButtonOf(BallName::Turtle));
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Turtle);
    EXPECT_EQ(PlayerPrefs::GetInt(GameValues::SelectedBallKey, -1), static_cast<int>(BallName::Turtle));
    EXPECT_EQ(MainManager::InstantiatedBall.get()->name, "Turtle") << "the chosen ball is the one in play";
    EXPECT_EQ(ButtonKind(BallName::Turtle), "SelectedButton");
    EXPECT_EQ(ButtonKind(BallName::Default), "OwnedButton");
    EXPECT_EQ(Entries().size(), static_cast<std::size_t>(BallNameCount)) << "the old entries are gone";
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges()) << "a rebuild flushes the store";

    // Looked up afresh, as the rebuild replaced the buttons. With no listener on it, the second
    // tap has nothing to run.
    auto* selectedButton = ButtonOf(BallName::Turtle).GetComponent<engine::Button>();
    EXPECT_EQ(selectedButton->ListenerCount(), 0u);
    Tap(ButtonOf(BallName::Turtle));
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Turtle);
    EXPECT_EQ(ButtonKind(BallName::Turtle), "SelectedButton");
    EXPECT_EQ(UiController::CurrentContext(), Context::Shop);
}

TEST_F(ShopTest, BuyingWithExactlyEnoughGemsAndWithOneGemShort) {
    struct Case {
        const char* what;
        int gemsShort;
    };
    // The failing case goes first: the successful one leaves Rocket owned in the preferences, and
    // a further launch would show no price to tap.
    for (const Case c : {Case{"one gem short", 1}, Case{"exactly the price", 0}}) {
        SCOPED_TRACE(c.what);
        Launch();
        // Toasts are kept outside the game, so the one raised by the first case could still be
        // showing in the second.
        engine::Toast::Clear();
        const int price = Price(BallName::Rocket);
        MainManager::GemsAmount(price - c.gemsShort);
        Ui().ShowShop();
        // Captures from before the tap, so that the purchase event logged further down is caught.
        engine::Log::Capture log;
        TapPrice(BallName::Rocket);

        if (c.gemsShort > 0) {
            // No ads SDK here, so no rewarded video: the toast, and the shop stays as it was.
            EXPECT_EQ(UiController::CurrentContext(), Context::Shop);
            EXPECT_TRUE(Shown("ShopPanel"));
            EXPECT_FALSE(Shown("NotEnoughGems"));
            EXPECT_EQ(ToastShowing(), "No internet connection!");
            EXPECT_EQ(MainManager::GemsAmount(), price - 1);
            EXPECT_FALSE(IsOwned(BallName::Rocket));
            continue;
        }
        EXPECT_EQ(UiController::CurrentContext(), Context::BuyItem);
        EXPECT_TRUE(Shown("BuyItemPanel"));
        EXPECT_FALSE(Shown("ShopPanel"));
        EXPECT_EQ(Ui().BuyPanelPrizeText.get()->text, std::to_string(price));
        // The panel holds pictures for several balls and shows the right one by switching the
        // others off.
        for (engine::Transform* picture : Ui().BuyPanelImageHolder.get()->children()) {
            const bool rocket = picture->gameObject().GetComponent<ShopType>()->Name == BallName::Rocket;
            EXPECT_EQ(picture->gameObject().activeSelf(), rocket) << picture->gameObject().name;
        }
        EXPECT_EQ(ToastShowing(), "");

        Tap(Ui().BuyPanelUnlockButton.get()->gameObject());
        EXPECT_TRUE(log.Contains("Firebase CustomEvent: Character_Rocket_bought"));
        EXPECT_EQ(MainManager::GemsAmount(), 0);
        // The fallback of -1 tells a stored zero from an amount that was never written.
        EXPECT_EQ(PlayerPrefs::GetInt(GameValues::GemsAmountKey, -1), 0);
        EXPECT_TRUE(IsOwned(BallName::Rocket));
        EXPECT_EQ(MainManager::SelectedBall(), BallName::Rocket);
        EXPECT_EQ(MainManager::InstantiatedBall.get()->name, "Rocket");
        EXPECT_EQ(UiController::CurrentContext(), Context::Shop);
        EXPECT_TRUE(Shown("CharactersSection"));
        EXPECT_EQ(ButtonKind(BallName::Rocket), "SelectedButton");
        EXPECT_EQ(ButtonKind(BallName::Default), "OwnedButton");
    }
}

// Short of the price with a video ready: the not-enough-gems panel offers the video, and once it has
// paid, the ball's buy panel follows when the gems now cover the price.
TEST_F(ShopTest, TooFewGemsWithAVideoReadyOffersTheVideoAndThenTheBall) {
    struct Case {
        int gemsShort;
        Context afterVideo;
    };
    // The video pays 15 gems. One short ends 14 above the price and 15 short ends exactly on it,
    // so both open the buy panel; 16 short ends one below, so the offer stays.
    for (const Case c : {Case{1, Context::BuyItem}, Case{15, Context::BuyItem}, Case{16, Context::NotEnoughGems}}) {
        SCOPED_TRACE(c.gemsShort);
        PlayerPrefs::SetInt(OwnedKey(BallName::Rocket), 0); // bought by the case before
        InstallAds();
        Launch();
        SettleAds();
        ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
        const int price = Price(BallName::Rocket);
        MainManager::GemsAmount(price - c.gemsShort);
        Ui().ShowShop();
        EXPECT_TRUE(Shown("GemsButton")) << "the shop offers gems for a video while one is ready";

        TapPrice(BallName::Rocket);
        EXPECT_EQ(UiController::CurrentContext(), Context::NotEnoughGems);
        EXPECT_TRUE(Shown("NotEnoughGems"));
        EXPECT_FALSE(Shown("ShopPanel"));
        EXPECT_FALSE(Shown("BuyItemPanel"));
        EXPECT_EQ(ToastShowing(), "");
        EXPECT_EQ(MainManager::GemsAmount(), price - c.gemsShort);

        Tap(Under("NotEnoughGems", "WatchVideoButton"));
        EXPECT_EQ(AdmobManager::CurrentAdType(), AdmobManager::RewardAdType::Gems);
        engine::Overlay* video = engine::Overlays::Top();
        ASSERT_NE(video, nullptr) << "the video is on screen";
        // Answers the video's overlay as a viewer who watched to the end would; the reward arrives
        // within the next two frames.
        ASSERT_TRUE(video->Answer("watch"));
        Frames(2);
        EXPECT_EQ(MainManager::GemsAmount(), price - c.gemsShort + 15) << "the watched video paid its gems";
        ASSERT_EQ(UiController::CurrentContext(), c.afterVideo);
        if (c.afterVideo == Context::NotEnoughGems) continue;
        EXPECT_TRUE(Shown("BuyItemPanel"));
        EXPECT_EQ(Ui().BuyPanelPrizeText.get()->text, std::to_string(price));
        Tap(Ui().BuyPanelUnlockButton.get()->gameObject());
        EXPECT_TRUE(IsOwned(BallName::Rocket)) << "the panel buys the ball it was opened for";
        // What is left is the reward less the shortfall: 14 gems when one was missing, 0 when 15
        // were.
        EXPECT_EQ(MainManager::GemsAmount(), 15 - c.gemsShort);
    }
}

// Each gems-for-a-video button is on screen exactly while a video can be shown: a spent video (a
// continue granted in this run counts too) takes it away at once, a new one brings it back.
TEST_F(ShopTest, VideoOffersShowOnlyWhileAVideoCanBeShown) {
    InstallAds();
    Launch();
    SettleAds();
    ASSERT_TRUE(AdmobManager::CanShowRewardedVideo());
    // With no gems, the tap on Rocket's price leads to the not-enough-gems panel.
    MainManager::GemsAmount(0);
    Ui().ShowShop();
    TapPrice(BallName::Rocket);
    ASSERT_EQ(UiController::CurrentContext(), Context::NotEnoughGems);
    EXPECT_TRUE(Under("NotEnoughGems", "WatchVideoButton").activeInHierarchy());
    // Setting the flag stands for a spent video without playing one. The buttons check it as
    // frames pass, so one frame is enough for the change to show.
    AdmobManager::RewardedVideoShown = true;
    Frames(1);
    EXPECT_FALSE(Under("NotEnoughGems", "WatchVideoButton").activeInHierarchy()) << "no dead button on the panel";
    Tap(Under("NotEnoughGems", "CloseButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Shop);
    EXPECT_FALSE(Shown("GemsButton")) << "none in the shop either";
    AdmobManager::RewardedVideoShown = false;
    Frames(1);
    EXPECT_TRUE(Shown("GemsButton")) << "a video that can be shown again brings the offer back";
    AdmobManager::RewardedVideoShown = true;
    Frames(1);
    EXPECT_FALSE(Shown("GemsButton"));
}

TEST_F(ShopTest, ReopeningTheBuyPanelForAnotherBallConfirmsOnlyThatBall) {
    Launch();
    // Enough for either ball, so a wrong purchase of Lion would not be hidden by a lack of gems.
    MainManager::GemsAmount(1000);
    Ui().ShowShop();
    TapPrice(BallName::Lion);
    Tap(Under("BuyItemPanel", "CloseButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Shop);
    TapPrice(BallName::Cat);
    // The unlock button is shared by all balls. If opening the panel for Cat kept the listener
    // added for Lion, there would be two here and one tap would buy both.
    EXPECT_EQ(Ui().BuyPanelUnlockButton.get()->ListenerCount(), 1u);
    Tap(Ui().BuyPanelUnlockButton.get()->gameObject());
    EXPECT_TRUE(IsOwned(BallName::Cat));
    EXPECT_FALSE(IsOwned(BallName::Lion));
    EXPECT_EQ(MainManager::GemsAmount(), 1000 - Price(BallName::Cat));
}

// A result screen's run is over, so the shop prepares the next one; anywhere else a run is already
// waiting, with the score carried to it, and the shop leaves it be.
TEST_F(ShopTest, OpeningTheShopReplacesOnlyARunThatHasEnded) {
    struct Case {
        Context openedFrom;
        bool newRun;
        bool keepsScore;
    };
    // After LevelPassed the next run has a new ball, the next level and the 2500 points. After
    // either game over it has a new ball on the same level and a score of 0. From the other three
    // screens nothing changes.
    for (const Case c : {Case{Context::LevelPassed, true, true}, Case{Context::GameOver, true, false},
                         Case{Context::GameOverWithHighscore, true, false}, Case{Context::Start, false, true},
                         Case{Context::BuyItem, false, true}, Case{Context::NotEnoughGems, false, true}}) {
        SCOPED_TRACE(std::string(ContextName(c.openedFrom)));
        Launch();
        const int level = Manager().levels->CurrentLevel();
        // Remembers the waiting ball, so that a different object afterwards shows that the run was
        // replaced.
        const engine::Ref<GameObject> ball = MainManager::InstantiatedBall;
        Manager().LastScore = 2500;
        Manager().Score(2500);
        // Switches the screen directly instead of playing a run to its end, so what is tested is
        // the shop's choice by context.
        Ui().SwitchContext(c.openedFrom);
        Ui().ShowShop();
        Frames(1);
        EXPECT_EQ(UiController::CurrentContext(), Context::Shop);
        EXPECT_EQ(Manager().LastScore, c.keepsScore ? 2500 : 0);
        EXPECT_EQ(Manager().Score(), c.keepsScore ? 2500 : 0) << "the waiting run's score";
        EXPECT_EQ(Manager().levels->CurrentLevel(), c.openedFrom == Context::LevelPassed ? level + 1 : level);
        EXPECT_EQ(MainManager::InstantiatedBall.get() != ball.get(), c.newRun);
        EXPECT_EQ(Manager().State(), MainManager::RunState::Ready) << "a run waits behind the shop";
    }
}

TEST_F(ShopTest, TheScoreCarriedToTheNextLevelOutlastsAVisitToTheShopAndItsPanels) {
    // The ads are needed for the not-enough-gems panel: with no video ready, a price out of reach
    // brings only a toast.
    InstallAds();
    Launch();
    SettleAds();
    Ui().StartGame();
    Manager().Score(320);
    Manager().LevelPassed();
    // The player component is off while 130 frames, a little over two seconds, pass on the result
    // screen, so it cannot act on the finished run meanwhile.
    MainManager::player.get()->SetEnabled(false);
    Frames(130);
    Tap(Named("NextLevelButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Start);
    const int level = Manager().levels->CurrentLevel();
    // Finds the text again at each call, so it reads what is on screen at that moment.
    auto scoreShown = [&] { return Named("ScoreText").GetComponentInChildren<engine::Text>(true)->text; };
    ASSERT_EQ(scoreShown(), "320");

    Tap(Named("ShopButton"));
    Tap(Under("ShopPanel", "CloseButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Start);
    EXPECT_EQ(scoreShown(), "320") << "after the shop";

    Tap(Named("ShopButton"));
    // One gem short leads to the not-enough-gems panel, and exactly Cat's price, set below, to the
    // buy panel. The visit so passes through both before anything is bought.
    MainManager::GemsAmount(Price(BallName::Rocket) - 1);
    TapPrice(BallName::Rocket);
    ASSERT_EQ(UiController::CurrentContext(), Context::NotEnoughGems);
    Tap(Under("NotEnoughGems", "CloseButton"));
    MainManager::GemsAmount(Price(BallName::Cat));
    TapPrice(BallName::Cat);
    ASSERT_EQ(UiController::CurrentContext(), Context::BuyItem);
    Tap(Under("BuyItemPanel", "CloseButton"));
    // This time the purchase goes through. It puts a new ball into the waiting run, which must not
    // reset the score or the level.
    TapPrice(BallName::Cat);
    Tap(Ui().BuyPanelUnlockButton.get()->gameObject());
    ASSERT_EQ(MainManager::SelectedBall(), BallName::Cat);
    Tap(Under("ShopPanel", "CloseButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Start);
    EXPECT_EQ(scoreShown(), "320") << "after the panels and a purchase";
    EXPECT_EQ(Manager().LastScore, 320);
    EXPECT_EQ(Manager().levels->CurrentLevel(), level);
}

// The ball picked in the shop replaces the waiting run's ball; the sky and the camera must follow
// the new one through the next run.
TEST_F(ShopTest, TheSkyAndTheCameraFollowABallPickedInTheShop) {
    PlayerPrefs::SetInt(OwnedKey(BallName::Turtle), 1);
    Launch();
    Ui().ShowShop();
    Tap(ButtonOf(BallName::Turtle));
    Tap(Under("ShopPanel", "CloseButton"));
    ASSERT_EQ(UiController::CurrentContext(), Context::Start);
    Frames(15);
    Ui().StartGame();
    // Taken after the pick, so it is the new ball. The reference turns false if the ball is
    // destroyed, which ends the loop below early.
    const engine::Ref<GameObject> ball = MainManager::InstantiatedBall;
    ASSERT_EQ(ball->name, "Turtle");
    Engine().FindObjectOfType<AutopilotDriver>()->SetEnabled(true);
    // Along the road until the ball is past the start's sky cell, whose half is 10.24 wide.
    for (int frame = 0; frame < 60 * 30 && ball && glm::length(glm::vec2(ball->transform().position())) < 15.0f; ++frame) {
        Frames(1);
    }
    ASSERT_TRUE(ball) << "the autopilot kept the ball on the road";
    const glm::vec3 at = ball->transform().position();
    // Separates a ball that got far enough from a loop that ran out of its 1800 frames, or 30
    // seconds. At a distance of 15, even on a diagonal, one axis is at least 10.6, beyond the
    // 10.24 of the first cell.
    ASSERT_GE(glm::length(glm::vec2(at)), 15.0f);
    const glm::vec3 sky = Manager().background->CurrentPosition();
    // The ball must lie within half a cell of the sky's centre on both axes, with 0.1 to spare for
    // a ball just crossing an edge. A sky left at the start would fail on one of them.
    EXPECT_LE(std::abs(sky.x - at.x), Background::BackgroundImageSize * 0.5f + 0.1f) << "sky at " << sky.x << ", ball at " << at.x;
    EXPECT_LE(std::abs(sky.y - at.y), Background::BackgroundImageSize * 0.5f + 0.1f) << "sky at " << sky.y << ", ball at " << at.y;
    const glm::vec3 camera = Manager().CameraHolder.get()->position();
    const glm::vec3 now = ball->transform().position();
    // Only x and y are compared, as the camera's distance in depth does not matter here. A camera
    // left near the start would be about 15 away.
    EXPECT_LT(glm::length(glm::vec2(camera) - glm::vec2(now)), 3.0f) << "the camera came after the ball";
}

TEST_F(ShopTest, ShopAlwaysOpensOnTheBallSectionAndItsTabsSwitchSections) {
    Launch();
    Ui().ShowShop();
    EXPECT_TRUE(Shown("CharactersSection"));
    EXPECT_FALSE(Shown("DiamondsSection"));
    EXPECT_FALSE(Shown("GemsButton")) << "no rewarded video is ready";

    Tap(Named("GemsTab"));
    EXPECT_FALSE(Shown("CharactersSection"));
    EXPECT_TRUE(Shown("DiamondsSection"));
    Tap(Named("BallsTab"));
    EXPECT_TRUE(Shown("CharactersSection"));
    EXPECT_FALSE(Shown("DiamondsSection"));

    // Leaves the shop on the gems tab, so that the reopening below shows that the last tab is not
    // remembered.
    Tap(Named("GemsTab"));
    Tap(Under("ShopPanel", "CloseButton"));
    EXPECT_EQ(UiController::CurrentContext(), Context::Start);
    EXPECT_FALSE(Shown("ShopPanel"));
    Ui().ShowShop();
    EXPECT_TRUE(Shown("CharactersSection"));
    EXPECT_FALSE(Shown("DiamondsSection"));
}

TEST_F(ShopTest, BoughtBallIsStoredAndSurvivesARestart) {
    Launch();
    // Has to cover Formula's price, or the tap would not open the buy panel.
    MainManager::GemsAmount(500);
    Ui().ShowShop();
    TapPrice(BallName::Formula);
    Tap(Ui().BuyPanelUnlockButton.get()->gameObject());
    ASSERT_TRUE(IsOwned(BallName::Formula));

    // Nothing here saves by hand, so the ball, the selection and the lowered gem count come back
    // only if the purchase itself wrote them to storage.
    Restart();
    EXPECT_TRUE(IsOwned(BallName::Formula));
    EXPECT_EQ(MainManager::SelectedBall(), BallName::Formula);
    EXPECT_EQ(MainManager::GemsAmount(), 500 - Price(BallName::Formula));
    EXPECT_EQ(MainManager::InstantiatedBall.get()->name, "Formula");
    EXPECT_EQ(ButtonKind(BallName::Formula), "SelectedButton");
    EXPECT_EQ(ButtonKind(BallName::Default), "OwnedButton");
}

} // namespace
