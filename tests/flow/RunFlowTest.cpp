#include "support/GameFixture.h"
#include "support/Screens.h"

#include "scenes/FrameDrawing.h"
#include "scenes/SteeringInput.h"
#include "track/Levels.h"
#include "track/Player.h"

#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/DrawList.h"

using namespace velkar;
using velkar::testing::FreshInstall;
using velkar::testing::GameScene;
using State = MainManager::RunState;

namespace {
std::size_t ModuleCount(engine::Engine& e) { return e.FindGameObjectsWithTag("track").size(); }
} // namespace

// From a fresh installation the autopilot plays through levels 1 to 6 without dying, and the
// clean-up keeps only a handful of road pieces alive at any moment.
TEST(RunFlow, AutopilotPassesTheFirstSixLevels) {
    FreshInstall install;
    velkar::testing::TutorialDone();
    MainSceneOptions options;
    options.autopilot = true;
    GameScene scene(options);
    engine::Random::InitState(2024);
    auto* player = scene.Engine().FindObjectOfType<MenuPilot>();
    ASSERT_NE(player, nullptr);
    std::size_t mostModules = 0;
    int frames = 0;
    while (engine::PlayerPrefs::GetInt("CurrentLevel", 1) < 7 && frames < 60 * 60 * 6) {
        scene.Frames(1);
        ++frames;
        mostModules = std::max(mostModules, ModuleCount(scene.Engine()));
        ASSERT_LE(ModuleCount(scene.Engine()), 7u) << "frame " << frames;
        ASSERT_EQ(player->deaths, 0) << "died on level " << scene.Manager().levels->CurrentLevel();
    }
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel", 1), 7);
    EXPECT_EQ(player->levelsPassed, 6);
    EXPECT_GE(mostModules, 4u);
    // The score of a passed level is kept into the next one.
    EXPECT_GT(scene.Manager().LastScore, 0);
}

namespace {
// A prepared run started by hand, steering with the right button held down.
struct SteeredRun {
    FreshInstall install;
    bool played = (velkar::testing::TutorialDone(), true);
    GameScene scene{MainSceneOptions{false, {}}};
    SteeredRun() {
        scene.Frames(2);
        EXPECT_TRUE(velkar::testing::Click(scene.Engine(), "StartButton"));
        SteeringInput::Press(scene.Manager().RightButton.get(), 1, true);
    }
};
} // namespace

TEST(RunFlow, SteeringStraightIntoTheEdgeEndsTheRun) {
    SteeredRun run;
    int frames = 0;
    while (MainManager::player && frames < 600) {
        run.scene.Frames(1);
        ++frames;
    }
    EXPECT_FALSE(MainManager::player) << "the ball never reached the edge";
    EXPECT_EQ(run.scene.Manager().State(), State::Dying);
    run.scene.Frames(91); // the game-over step comes 1.5 s later
    EXPECT_EQ(run.scene.Manager().State(), State::GameOver);
}

TEST(RunFlow, AShieldAbsorbsExactlyOneEdgeContact) {
    SteeredRun run;
    Player::GodMode = true;
    int frames = 0;
    while (Player::GodMode && frames < 600) {
        run.scene.Frames(1);
        ++frames;
    }
    ASSERT_FALSE(Player::GodMode) << "the ball never reached the edge";
    ASSERT_TRUE(MainManager::player) << "the shield did not save the ball";
    EXPECT_EQ(run.scene.Manager().State(), State::Rolling);
    frames = 0;
    while (MainManager::player && frames < 900) {
        run.scene.Frames(1);
        ++frames;
    }
    EXPECT_FALSE(MainManager::player) << "a second edge contact should end the run";
}

// The picture is built afresh every frame: over many runs and levels neither the object count nor
// the draw list keeps growing.
TEST(RunFlow, LongAutopilotPlayStaysFlatInObjectsAndDrawing) {
    FreshInstall install;
    velkar::testing::TutorialDone();
    MainSceneOptions options;
    options.autopilot = true;
    GameScene scene(options);
    engine::Random::InitState(77);
    engine::DrawList list;
    std::size_t mostObjects = 0, mostWorld = 0, mostScreen = 0;
    for (int frame = 0; frame < 60 * 40; ++frame) {
        scene.Frames(1);
        BuildFrame(scene.Engine(), list);
        if (frame < 60 * 5) {
            // the first seconds set the scale of a steady scene
            mostObjects = std::max(mostObjects, scene.Engine().ObjectCount());
            mostWorld = std::max(mostWorld, list.world.size());
            mostScreen = std::max(mostScreen, list.screen.size());
            continue;
        }
        ASSERT_LE(scene.Engine().ObjectCount(), mostObjects + 40) << "frame " << frame;
        ASSERT_LE(list.world.size(), mostWorld + 40) << "frame " << frame;
        ASSERT_LE(list.screen.size(), mostScreen + 8) << "frame " << frame;
    }
    EXPECT_GT(engine::PlayerPrefs::GetInt("CurrentLevel", 1), 1) << "the autopilot should have passed a level";
}
