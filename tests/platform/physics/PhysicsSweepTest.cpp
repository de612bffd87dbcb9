#include "PhysicsScene.h"

#include "platform/runtime/Transform.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using physicstest::LogOf;
using physicstest::PhysicsScene;

namespace {

glm::vec2 Direction(float degrees) {
    const float r = glm::radians(degrees);
    return {std::cos(r), std::sin(r)};
}

GameObject* Wall(PhysicsScene& scene, bool solidBox, glm::vec2 at, float angle) {
    GameObject* wall = solidBox ? scene.Box({0, 0}, {0.2f, 6.0f}, "track", false)
                                : scene.Chain({{0.0f, -3.0f}, {0.0f, 0.0f}, {0.0f, 3.0f}});
    wall->transform().localPosition = glm::vec3(at, 0.0f);
    wall->transform().localRotation = Rotation::AboutZ(angle);
    return wall;
}

} // namespace

// A wall whose face looks towards -n is hit head-on by a ball moving along +n; the ball's normal
// points back at it (-n), the wall's at the wall (+n), and the point lies on the wall's face.
TEST(PhysicsSweep, HeadOnHitGivesNormalsFacingEachReceiver) {
    for (bool solidBox : {false, true}) {
        for (float angle : {0.0f, 90.0f, 180.0f, 45.0f, -30.0f}) {
            for (float stepLength : {0.05f, 0.9f}) {
                SCOPED_TRACE(testing::Message() << (solidBox ? "box" : "chain") << " angle " << angle << " step "
                                                << stepLength);
                PhysicsScene scene;
                const glm::vec2 n = Direction(angle);
                const glm::vec2 at{3.0f, -1.0f};
                GameObject* wall = Wall(scene, solidBox, at, angle);
                GameObject* ball = scene.Ball(at - 2.5f * n, stepLength * n);
                scene.Run(60);

                auto& ballLog = LogOf(ball).contacts;
                ASSERT_EQ(ballLog.size(), 1u);
                EXPECT_EQ(ballLog[0].otherTag, "track");
                EXPECT_EQ(ballLog[0].other, wall);
                EXPECT_FALSE(ballLog[0].isTrigger);
                ASSERT_FALSE(ballLog[0].points.empty());
                const float faceOffset = solidBox ? -0.1f : 0.0f;
                for (const ContactPoint& p : ballLog[0].points) {
                    EXPECT_NEAR(p.normal.x, -n.x, 1e-3f);
                    EXPECT_NEAR(p.normal.y, -n.y, 1e-3f);
                    EXPECT_NEAR(glm::dot(p.point - at, n), faceOffset, 0.03f);
                }
                auto& wallLog = LogOf(wall).contacts;
                ASSERT_EQ(wallLog.size(), 1u);
                EXPECT_EQ(wallLog[0].otherTag, "Player");
                EXPECT_EQ(wallLog[0].other, ball);
                ASSERT_FALSE(wallLog[0].points.empty());
                EXPECT_NEAR(wallLog[0].points[0].normal.x, n.x, 1e-3f);
                EXPECT_NEAR(wallLog[0].points[0].normal.y, n.y, 1e-3f);
            }
        }
    }
}

// At one unit per frame a ball of radius 0.25 would step clean over a line between two frames;
// the notice must come no later than the frame in which its centre crosses the edge, whatever the
// angle of approach and wherever in the frame the crossing falls.
TEST(PhysicsSweep, OneUnitPerFrameNeverPassesAnEdgeUnnoticed) {
    for (bool mirrored : {false, true}) {
        for (float incidence : {90.0f, 60.0f, 30.0f, 10.0f}) {
            for (float phase : {0.0f, 0.3f, 0.5f, 0.77f}) {
                SCOPED_TRACE(testing::Message() << "incidence " << incidence << " phase " << phase
                                                << (mirrored ? " mirrored" : ""));
                PhysicsScene scene;
                // An edge along y = 0 made of several segments, laid by a parent as a road module is.
                GameObject* module = scene.engine.CreateObject("Module");
                module->transform().localPosition = {0.0f, 0.0f, 0.0f};
                if (mirrored) module->transform().localRotation = Rotation::HalfTurnY();
                GameObject* edge = scene.Chain({{-40, 0}, {-13.3f, 0}, {-6.1f, 0}, {0, 0}, {7.7f, 0}, {40, 0}});
                edge->transform().SetParent(&module->transform(), false);

                const glm::vec2 step = Direction(incidence);
                // Start far enough below that the centre crosses y = 0 at `phase` of a frame.
                const float framesToCross = 6.0f + phase;
                const glm::vec2 start = -framesToCross * step;
                GameObject* ball = scene.Ball(start, step);
                int crossingFrame = -1;
                for (int frame = 1; frame <= 12; ++frame) {
                    scene.Run(1);
                    if (crossingFrame < 0 && ball->transform().position().y > 0.0f) crossingFrame = frame;
                }
                auto& log = LogOf(ball);
                ASSERT_EQ(log.Count("track"), 1);
                EXPECT_LE(log.frames[0], crossingFrame);
                ASSERT_FALSE(log.contacts[0].points.empty());
                EXPECT_NEAR(log.contacts[0].points[0].normal.y, -1.0f, 1e-3f);
            }
        }
    }
}

// A fast ball passes through a thin trigger (a gate) and then meets the wall behind it: both are
// reported, in order, in the same frame; the trigger neither stops the sweep nor the object.
TEST(PhysicsSweep, ThinTriggerIsFoundAndDoesNotStopTheSweep) {
    PhysicsScene scene;
    GameObject* gate = scene.Box({3.0f, 0.0f}, {0.1f, 4.0f}, "Gate", true);
    GameObject* wall = scene.Chain({{4.4f, -3.0f}, {4.4f, 3.0f}});
    GameObject* ball = scene.Ball({0.45f, 0.0f}, {1.0f, 0.0f});
    scene.Run(3); // centre at 2.45, then 3.45: clear of the gate at both frame ends
    auto& log = LogOf(ball);
    ASSERT_EQ(log.contacts.size(), 1u);
    EXPECT_EQ(log.contacts[0].otherTag, "Gate");
    EXPECT_TRUE(log.contacts[0].isTrigger);
    EXPECT_TRUE(log.contacts[0].points.empty());
    scene.Run(1); // 4.45: on the wall
    ASSERT_EQ(log.contacts.size(), 2u);
    EXPECT_EQ(log.contacts[1].other, wall);
    EXPECT_NEAR(ball->transform().position().x, 4.45f, 1e-5f);
    EXPECT_EQ(LogOf(gate).Count("Player"), 1);
}

// With no game time passing (time scale 0), a moved object jumps and still reports what it lands on.
TEST(PhysicsSweep, ZeroFrameTimeJumps) {
    PhysicsScene scene;
    GameObject* gem = scene.Gem({5.0f, 0.0f});
    GameObject* ball = scene.Ball({0.0f, 0.0f});
    scene.engine.SetTimeScale(0.0f);
    scene.Run(1);
    ball->transform().localPosition = {5.1f, 0.0f, 0.0f};
    scene.Run(1);
    EXPECT_EQ(LogOf(ball).Count("Gem"), 1);
    EXPECT_EQ(LogOf(gem).Count("Player"), 1);
}
