/*
 * Drives a ball by direct calls and checks its movement, steering, tutorial progress and reactions
 * to contacts. BallWorld builds the ball, a score manager and two buttons. Tests press those
 * buttons through their event triggers, advance time with the player's own Step, and hand made-up
 * contacts to OnContactBegin, so no collider or wall is needed. The shield and tutorial flags are
 * static and outlast a world, so the fixture clears them, and a test that needs one sets it after
 * building its world.
 */
#include "support/GameFixture.h"

#include "track/Player.h"
#include "scenes/SoundEffects.h"
#include "ui/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/device/Vibration.h"
#include "platform/ui/EventTrigger.h"

using namespace velkar;

namespace {

// A ball on its own, wired to a game manager for the score, with two steering buttons.
struct BallWorld {
    // Members are built in this order and destroyed in reverse: the physics world takes the engine
    // by reference, so it must come after it and go before it.
    velkar::testing::FreshInstall install;
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    MainManager* manager = nullptr;
    // These plain pointers do not notice when their object is destroyed. A test that kills the
    // ball must not use player afterwards and keeps an engine::Ref to ask whether the ball is
    // still there.
    Player* player = nullptr;
    engine::GameObject* left = nullptr;
    engine::GameObject* right = nullptr;
    engine::AudioSource* source = nullptr;

    // Static state is cleared before any object exists, because an earlier test may have left it
    // set; the gem and shield test, for one, ends with GodMode on. The ball is enabled last, once
    // its manager, speed and buttons are in place.
    BallWorld() {
        MainManager::ResetClassState();
        Player::GodMode = false;
        Player::InTutorial = false;
        engine.BeginBuild();
        engine::GameObject* audio = engine.CreateObject("Audio");
        source = audio->AddComponent<engine::AudioSource>();
        SoundEffects::Make().AssignTo(*audio->AddComponent<AudioManager>());
        manager = engine.CreateObject("GameManager")->AddComponent<MainManager>();
        left = engine.CreateObject("LeftButton");
        left->AddComponent<engine::EventTrigger>();
        right = engine.CreateObject("RightButton");
        right->AddComponent<engine::EventTrigger>();
        engine::GameObject* ball = engine.CreateObject("Ball");
        ball->tag = "Player";
        player = ball->AddComponent<Player>();
        engine.EndBuild();
        // The manager's own scene start is not run: only what the ball needs of it.
        manager->SetEnabled(false);
        player->mainManager = manager;
        player->Speed(3.0f);
        player->ButtonSetup(left, right);
        player->SetEnabled(true);
        // One frame has passed before a test body starts, so movement is measured from a position
        // read there, not from the origin.
        engine.Step(1.0f / 60.0f);
    }
    void Press(engine::GameObject* b) { b->GetComponent<engine::EventTrigger>()->PointerDown({}); }
    void Release(engine::GameObject* b) { b->GetComponent<engine::EventTrigger>()->PointerUp({}); }
    glm::vec3 Position() const { return player->transform().position(); }
};

} // namespace

TEST(Player, AdvancesAlongItsHeadingAndNeverMoreThanOneUnit) {
    BallWorld w;
    const glm::vec3 start = w.Position();
    // At speed 3 a sixtieth of a second covers 3 / 60 = 0.05 units, all of it along y because the
    // ball has not turned.
    w.player->Step(1.0f / 60.0f);
    EXPECT_NEAR(w.Position().y - start.y, 0.05f, 1e-6f);
    const glm::vec3 before = w.Position();
    w.player->Step(0.5f); // 3 × 0.5 would be 1.5 units
    EXPECT_NEAR(glm::distance(w.Position(), before), 1.0f, 1e-6f);
}

TEST(Player, AccelerationRaisesSpeedAndScore) {
    BallWorld w;
    w.manager->LastScore = 1000;
    w.player->isAccelerating = true;
    // 25 seconds lift the speed from 3.0 to 3.5, which is 0.02 per second, and the score from its
    // base of 1000 to 1500, which is 20 points per second.
    for (int i = 0; i < 25 * 60; ++i) w.player->Step(1.0f / 60.0f);
    EXPECT_NEAR(w.player->Speed(), 3.5f, 1e-4f);
    // Single-precision steps leave the speed a hair either side of 3.5, hence a point of slack.
    EXPECT_NEAR(w.manager->Score(), 1500, 1);
    // One more second must add the same 20 points, which shows that the score grows evenly and
    // does not just happen to be right at 25 seconds.
    const int at25 = w.manager->Score();
    for (int i = 0; i < 60; ++i) w.player->Step(1.0f / 60.0f);
    EXPECT_NEAR(w.manager->Score() - at25, 20, 1);
}

TEST(Player, TurnRateFollowsSpeed) {
    // Both pairs amount to 40 degrees per second for each unit of speed: 3 × 40 = 120 and 4.5 × 40
    // = 180. A new world per pair starts the ball unturned, so its angle after 0.1 s is the turn
    // itself, 12 or 18 degrees.
    for (auto [speed, rate] : {std::pair{3.0f, 120.0f}, std::pair{4.5f, 180.0f}}) {
        BallWorld w;
        w.player->Speed(speed);
        w.Press(w.left);
        w.player->Step(0.1f);
        EXPECT_FLOAT_EQ(w.player->RotationSpeed(), rate);
        // Left is direction -1 but a positive angle, since z angles grow counterclockwise.
        EXPECT_NEAR(engine::Rotation::ZAngle(w.player->transform().rotation()), rate * 0.1f, 1e-3f);
    }
}

TEST(Player, ButtonHoldAndReleaseCombinations) {
    BallWorld w;
    // Sounds are counted from here, so that only presses made by this test matter.
    const int playsBefore = w.source->PlayCount();
    w.Press(w.left);
    EXPECT_EQ(w.player->Direction(), -1.0f);
    w.Press(w.right);
    EXPECT_EQ(w.player->Direction(), 1.0f); // the last press wins
    w.Release(w.right);
    EXPECT_EQ(w.player->Direction(), 1.0f); // still turning right while left is held
    w.Press(w.left);                       // already held: ignored, no sound
    EXPECT_EQ(w.player->Direction(), 1.0f);
    EXPECT_EQ(w.source->PlayCount(), playsBefore + 2);
    // With right already released, this leaves no button held, and only then does the direction
    // return to 0.
    w.Release(w.left);
    EXPECT_EQ(w.player->Direction(), 0.0f);
    // Attaching the same ball twice changes nothing a player can see.
    w.player->ButtonSetup(w.left, w.right);
    // One press after the repeated setup must add exactly one sound, the third in all.
    w.Press(w.right);
    EXPECT_EQ(w.source->PlayCount(), playsBefore + 3);
    w.Release(w.right);
    EXPECT_EQ(w.player->Direction(), 0.0f);
}

TEST(Player, HandlersOfAGoneBallAreNeverCalled) {
    BallWorld w;
    engine::Destroy(&w.player->gameObject());
    w.engine.Step(1.0f / 60.0f);
    w.Press(w.left); // must not touch freed memory (the sanitizers watch)
    // The count is read after the press, so it holds whether the handlers go when the ball is
    // destroyed or are dropped during the press.
    EXPECT_EQ(w.left->GetComponent<engine::EventTrigger>()->ListenerCount(), 0u);
}

TEST(Player, TutorialStagesReportAtTheRightPresses) {
    BallWorld w;
    Player::InTutorial = true;
    w.Press(w.left);
    w.Release(w.left);
    // A second press of the same side must not count as the other side, so the first stage is
    // still open after it.
    w.Press(w.left);
    w.Release(w.left);
    EXPECT_FALSE(w.player->TutorialFirstStageCompleted());
    w.Press(w.right); // both sides pressed once: first stage done
    w.Release(w.right);
    EXPECT_TRUE(w.player->TutorialFirstStageCompleted());
    EXPECT_TRUE(Player::InTutorial);
    w.Press(w.left); // the next press of either button ends the tutorial
    EXPECT_FALSE(Player::InTutorial);
}

TEST(Player, ShieldHitReflectsHaltsAndRecovers) {
    BallWorld w;
    Player::GodMode = true;
    // Turned by -30 degrees the heading is (0.5, 0.866). Against the wall's normal (-1, 0) only
    // the x part flips, giving (-0.5, 0.866), the values expected below.
    w.player->transform().SetRotation(engine::Rotation::AboutZ(-30.0f)); // heading up and to the right
    engine::Contact hit;
    hit.otherTag = "track";
    hit.points.push_back({{1.0f, 0.0f}, {-1.0f, 0.0f}}); // a wall on the right
    w.player->OnContactBegin(hit);
    const glm::vec3 h = w.player->transform().up();
    EXPECT_NEAR(h.x, -0.5f, 1e-5f);
    EXPECT_NEAR(h.y, std::sqrt(3.0f) / 2.0f, 1e-5f);
    EXPECT_FALSE(Player::GodMode);
    EXPECT_EQ(w.player->SlowValue(), 0.0f);
    // Recovery runs at 0.8 per second: 30 steps of 1/48 s are 0.625 s and give 0.5, and 60 steps
    // are 1.25 s and give 1.
    for (int i = 0; i < 30; ++i) w.player->Step(1.0f / 48.0f); // 0.625 s
    EXPECT_NEAR(w.player->SlowValue(), 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i) w.player->Step(1.0f / 48.0f);
    EXPECT_NEAR(w.player->SlowValue(), 1.0f, 1e-5f); // single-precision steps
    // This step would carry the value past 1, so the exact comparison after it proves the cap,
    // which the tolerance above could not.
    w.player->Step(1.0f / 48.0f);
    EXPECT_EQ(w.player->SlowValue(), 1.0f); // and never beyond
    EXPECT_TRUE(w.player->gameObject().activeSelf());
}

TEST(Player, GemsPayAndVibrateShieldsProtectSilently) {
    BallWorld w;
    const int vibrations = engine::Vibration::CallCount();
    engine::GameObject* gem = w.engine.CreateObject("Gem");
    engine::Contact c;
    c.otherTag = "Gem";
    c.other = gem;
    w.player->OnContactBegin(c);
    // One gem has to show up in three places: the total, the stored preference and the count of
    // the current game.
    EXPECT_EQ(MainManager::GemsAmount(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VelkarGemsAmount"), 1);
    EXPECT_EQ(w.manager->GemsInCurrentGame, 1);
    EXPECT_EQ(engine::Vibration::CallCount(), vibrations + 1);
    EXPECT_EQ(engine::Vibration::LastDuration(), 200);
    engine::GameObject* shield = w.engine.CreateObject("Shield");
    // The same contact is reused with a new tag and object. The vibration count must stay where
    // the gem left it.
    c.otherTag = "Shield";
    c.other = shield;
    w.player->OnContactBegin(c);
    EXPECT_TRUE(Player::GodMode);
    EXPECT_EQ(engine::Vibration::CallCount(), vibrations + 1);
}

TEST(Player, EdgeKillsOnlyAnEnabledBall) {
    BallWorld w;
    engine::Contact edge;
    edge.otherTag = "track";
    edge.points.push_back({{0.0f, 0.0f}, {1.0f, 0.0f}});
    const engine::Ref<engine::GameObject> ball(&w.player->gameObject());
    // The contact is handed over directly, so it is the handler itself that has to ignore it while
    // the ball is disabled.
    w.player->SetEnabled(false);
    w.player->OnContactBegin(edge);
    EXPECT_TRUE(ball);
    w.player->SetEnabled(true);
    w.player->Speed(3.7f);
    const int vibrations = engine::Vibration::CallCount();
    w.player->OnContactBegin(edge);
    // Outside a frame the ball is freed at once; the kept reference reads as empty.
    EXPECT_FALSE(ball);
    // The speed at death is passed to the manager, from where a continued run takes it up again.
    EXPECT_FLOAT_EQ(w.manager->lastSpeed, 3.7f);
    EXPECT_EQ(engine::Vibration::LastDuration(), 500);
    EXPECT_EQ(engine::Vibration::CallCount(), vibrations + 1);
    EXPECT_EQ(w.manager->State(), MainManager::RunState::Dying);
}
