#include "support/TrackWorld.h"

#include "scenes/SoundEffects.h"
#include "ui/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider2D.h"

using namespace velkar;
using velkar::testing::TrackWorld;

namespace {

// A gate on its own with a moving "Player" circle to touch its colliders.
struct GateWorld : TrackWorld {
    engine::GameObject* gate = nullptr;
    ClosingGateScript* script = nullptr;
    engine::GameObject* ball = nullptr;
    AudioManager* audio = nullptr;

    GateWorld() {
        engine::Engine& e = Engine();
        engine::GameObject* sound = e.CreateObject("Audio");
        e.BeginBuild();
        sound->AddComponent<engine::AudioSource>();
        audio = sound->AddComponent<AudioManager>();
        SoundEffects::Make().AssignTo(*audio);
        e.EndBuild();
        Generator().GenerateNewTrack(false);
        // Off to the side of the laid road, whose own gates are not in the ball's way.
        gate = e.Instantiate(*Generator().ClosingGatePrefab, {50.0f, 20.0f, 0.0f}, glm::quat(1, 0, 0, 0));
        script = gate->GetComponent<ClosingGateScript>();
        ball = e.CreateObject("Ball");
        ball->tag = "Player";
        ball->transform().localPosition = {50.0f, 17.0f, 0.0f};
        e.BeginBuild();
        ball->AddComponent<engine::CircleCollider2D>()->radius = 0.3f;
        ball->AddComponent<engine::Rigidbody2D>();
        e.EndBuild();
        Frames(2);
    }
    float HalfScale(const engine::Ref<engine::GameObject>& half) { return half->transform().localScale.value().x; }
};

} // namespace

TEST(ClosingGate, PassingLaysOneModuleAndCountsOneGate) {
    GateWorld w;
    const std::size_t modulesBefore = w.Modules().size();
    const int gatesLeft = Levels::PlayerSegmentsLeft;
    auto* source = w.audio->gameObject().GetComponent<engine::AudioSource>();
    const int playsBefore = source->PlayCount();
    // Roll straight through the middle of the gate.
    for (int i = 0; i < 120; ++i) {
        w.ball->transform().localPosition += glm::vec3(0.0f, 0.05f, 0.0f);
        w.Frames(1);
    }
    EXPECT_EQ(w.Modules().size(), modulesBefore + 1);
    EXPECT_EQ(Levels::PlayerSegmentsLeft, gatesLeft - 1);
    EXPECT_EQ(source->PlayCount(), playsBefore + 1);
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    // Through the middle, no side was touched: neither half moved.
    EXPECT_FLOAT_EQ(w.HalfScale(w.script->left), 0.01f);
    EXPECT_FLOAT_EQ(w.HalfScale(w.script->right), 0.01f);
}

TEST(ClosingGate, TouchingOneSideClosesTheOtherHalf) {
    GateWorld w;
    w.ball->transform().localPosition = {49.0f, 17.0f, 0.0f};
    for (int i = 0; i < 120; ++i) {
        w.ball->transform().localPosition += glm::vec3(0.0f, 0.05f, 0.0f);
        w.Frames(1);
    }
    EXPECT_FLOAT_EQ(w.HalfScale(w.script->left), 0.01f);
    EXPECT_GE(w.HalfScale(w.script->right), ClosingGateScript::ClosedScale);
}

// At 60 frames per second a closing half takes 58 steps and stops just above the bound; a later
// task on the other half finds the shared scale done and moves nothing.
TEST(ClosingGate, ClosingTakesFiftyEightStepsAndThenNothingMoves) {
    GateWorld w;
    w.script->CloseRightGate();
    int steps = 1;
    while (w.HalfScale(w.script->right) < ClosingGateScript::ClosedScale && steps < 200) {
        w.Frames(1);
        ++steps;
    }
    EXPECT_EQ(steps, 58);
    EXPECT_LT(w.HalfScale(w.script->right), ClosingGateScript::ClosedScale + 2.0f / 60.0f + 1e-5f);
    w.Frames(5);
    const float closed = w.HalfScale(w.script->right);
    w.script->CloseLeftGate();
    w.Frames(5);
    EXPECT_FLOAT_EQ(w.HalfScale(w.script->left), 0.01f);
    EXPECT_FLOAT_EQ(w.HalfScale(w.script->right), closed);
}
