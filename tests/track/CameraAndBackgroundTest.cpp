/*
 * Checks where the background layers stand, how the camera closes in on the ball, and how fast a
 * spinner turns. The background and camera tests build a small scene, put the ball somewhere by
 * hand and call the component directly, so no engine frame runs and the time step is exactly the
 * number passed in. The spinner test runs real engine frames instead.
 */
#include "support/GameFixture.h"

#include "track/Background.h"
#include "track/CameraFollow.h"
#include "track/SimpleRotation.h"

using namespace velkar;

namespace {
struct ViewWorld {
    // Declared before the engine, so it is constructed first and destroyed last.
    velkar::testing::FreshInstall install;
    engine::Engine engine;
    engine::GameObject* ball = nullptr;
    Background* background = nullptr;
    CameraFollow* follow = nullptr;
    std::array<engine::GameObject*, 3> layers{};

    ViewWorld() {
        // InstantiatedBall is static and outlives a world, so class state is reset before anything
        // is built.
        MainManager::ResetClassState();
        engine.BeginBuild();
        ball = engine.CreateObject("Ball");
        background = engine.CreateObject("GameManager")->AddComponent<Background>();
        for (std::size_t k = 0; k < 3; ++k) {
            layers[k] = engine.CreateObject("Layer");
            background->Grids[k] = &layers[k]->transform();
        }
        follow = engine.CreateObject("CameraHolder")->AddComponent<CameraFollow>();
        engine.EndBuild();
        MainManager::InstantiatedBall = ball;
        background->PlayerTransform = &ball->transform();
    }
};
} // namespace

// Cells are 20.48 wide; a ball exactly half way goes to the even cell.
TEST(Background, LayersStandOnTheNearestCellRoundingHalvesToEven) {
    // In cells, 10.24 is 0.5 and goes to 0, 30.72 is 1.5 and goes to 2 (40.96), while 10.25 is
    // just past half and goes to 1.
    const std::vector<std::pair<float, float>> cases{{10.24f, 0.0f}, {30.72f, 40.96f}, {-30.72f, -40.96f},
                                                     {5.0f, 0.0f}, {10.25f, 20.48f}};
    for (auto [x, cellX] : cases) {
        ViewWorld w;
        w.ball->transform().localPosition = {x, 0.0f, 0.0f};
        EXPECT_NEAR(w.background->GetClosestBackgroundPosition().x, cellX, 1e-4f) << "x " << x;
    }
    ViewWorld w;
    w.ball->transform().localPosition = {5.0f, -3.0f, 0.0f};
    // A spot off the grid: had the call placed the layers at all, these sevens would be
    // overwritten.
    w.layers[1]->transform().localPosition = {7.0f, 7.0f, 7.0f};
    w.background->UpdateGrid(); // nearest cell is the start cell: nothing moves
    EXPECT_EQ(w.layers[1]->transform().localPosition, glm::vec3(7.0f));
    // x is 1.5 cells and rounds to 2, y is about 0.59 and rounds to 1.
    w.ball->transform().localPosition = {30.72f, 12.0f, 0.0f};
    w.background->UpdateGrid();
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(w.layers[k]->transform().position().x, 40.96f, 1e-4f);
        EXPECT_NEAR(w.layers[k]->transform().position().y, 20.48f, 1e-4f);
        EXPECT_FLOAT_EQ(w.layers[k]->transform().position().z, 10.0f * static_cast<float>(k + 1));
    }
}

TEST(CameraFollow, EasesTowardsTheBallAndLandsWhenTheFactorReachesOne) {
    ViewWorld w;
    w.ball->transform().localPosition = {4.0f, 8.0f, 0.0f};
    w.follow->Speed = 6.0f;
    // From the origin, 0.6 of the way to x 4 is 2.4, and to z -10 is -6.
    w.follow->Step(0.1f); // factor 0.6
    EXPECT_NEAR(w.follow->transform().position().x, 2.4f, 1e-5f);
    EXPECT_NEAR(w.follow->transform().position().z, -6.0f, 1e-5f);
    w.follow->Step(0.5f); // factor 3, clamped to 1
    EXPECT_EQ(w.follow->transform().position(), glm::vec3(4.0f, 8.0f, -10.0f));
}

TEST(CameraFollow, KeepsGlidingToTheLastTargetAfterTheBallIsGone) {
    ViewWorld w;
    w.ball->transform().localPosition = {10.0f, 0.0f, 0.0f};
    w.ball->transform().localRotation = engine::Rotation::AboutZ(90.0f);
    w.follow->Speed = 1.0f;
    w.follow->RotationSpeed = 1.0f;
    // This step must come before the ball is destroyed, as it gives the camera the target it
    // keeps. Each step covers a quarter of the remaining gap, so 7.5 is left here and under 0.0001
    // after forty more.
    w.follow->Step(0.25f);
    engine::Destroy(w.ball);
    for (int i = 0; i < 40; ++i) w.follow->Step(0.25f);
    EXPECT_NEAR(w.follow->transform().position().x, 10.0f, 1e-3f);
    EXPECT_NEAR(engine::Rotation::ZAngle(w.follow->transform().rotation()), 90.0f, 1e-2f);
}

TEST(SimpleRotation, TurnsByRateTimesFrame) {
    velkar::testing::FreshInstall install;
    engine::Engine engine;
    auto* spin = engine.CreateObject("Spinner")->AddComponent<SimpleRotation>();
    engine.Step(0.02f); // Start
    engine.Step(0.02f);
    // The angle is read after both frames, so it is their combined turn.
    EXPECT_NEAR(engine::Rotation::ZAngle(spin->transform().rotation()), 8.0f, 1e-3f);
}
