#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// What a component sees of one action in each of its Updates: P(ressed), H(eld), R(eleased).
struct Probe : Component {
    std::vector<std::string>* frames = nullptr;
    void Update() override {
        std::string s;
        s += Input::Pressed(Action::SteerLeft) ? 'P' : '-';
        s += Input::Held(Action::SteerLeft) ? 'H' : '-';
        s += Input::Released(Action::SteerLeft) ? 'R' : '-';
        frames->push_back(s);
    }
};

struct InputTest : ::testing::Test {
    Engine engine;
    std::vector<std::string> frames;
    InputTest() {
        Input::Reset();
        engine.CreateObject("probe")->AddComponent<Probe>()->frames = &frames;
    }
    ~InputTest() override { Input::Reset(); }
    void Step() { engine.Step(1.0f / 60); }
};

} // namespace

TEST_F(InputTest, EdgesLastForTheFrameAfterTheEvent) {
    Input::InjectKey(Action::SteerLeft, true);
    EXPECT_TRUE(Input::Pressed(Action::SteerLeft)); // between the pump and the frame
    Step();
    Step();
    Input::InjectKey(Action::SteerLeft, false);
    Step();
    Step();
    // A tap inside one pump: both edges in the same frame, never held there.
    Input::InjectKey(Action::SteerLeft, true);
    Input::InjectKey(Action::SteerLeft, false);
    Step();
    Step();
    EXPECT_EQ(frames, (std::vector<std::string>{"PH-", "-H-", "--R", "---", "P-R", "---"}));
    EXPECT_FALSE(Input::Pressed(Action::SteerLeft));
    EXPECT_FALSE(Input::Held(Action::SteerRight));
}

TEST_F(InputTest, ActionIsHeldWhileAnyOfItsControlsIsDown) {
    const uint32_t keyboard = 1, pad = 2;
    Input::SetSource(Action::SteerLeft, keyboard, 80, true);
    Input::SetSource(Action::SteerLeft, pad, 13, true);
    Input::SetSource(Action::SteerLeft, keyboard, 80, true); // the same key twice counts once
    Step();
    Input::SetSource(Action::SteerLeft, keyboard, 80, false);
    Step();
    Input::ReleaseDevice(pad);
    Step();
    Input::ReleaseDevice(pad); // nothing left to release
    Input::SetSource(Action::SteerLeft, keyboard, 4, false);
    Step();
    EXPECT_EQ(frames, (std::vector<std::string>{"PH-", "-H-", "--R", "---"}));
}

// An edge counts frames, and frames count from one in every engine: what one engine's scene was
// given is gone for the next engine and for the next scene.
TEST_F(InputTest, ANewSceneOrEngineStartsWithNothingHeldAndNoEdges) {
    Input::InjectKey(Action::SteerLeft, true);
    Input::InjectKey(Action::SteerLeft, false);
    Step();
    {
        Engine next;
        std::vector<std::string> seen;
        next.CreateObject("probe")->AddComponent<Probe>()->frames = &seen;
        next.Step(1.0f / 60);
        Input::SetSource(Action::SteerLeft, 1, 80, true);
        next.Step(1.0f / 60);
        EXPECT_EQ(seen, (std::vector<std::string>{"---", "PH-"}));
    }
    // The key went down for the other engine; this one never saw it.
    Step();
    engine.RegisterScene(1, "Next", [this](Engine& e) { e.CreateObject("probe")->AddComponent<Probe>()->frames = &frames; });
    Input::SetSource(Action::SteerLeft, 1, 80, true);
    engine.LoadScene(1);
    Step();
    EXPECT_EQ(frames, (std::vector<std::string>{"P-R", "---", "---"}));
    EXPECT_FALSE(Input::Held(Action::SteerLeft));
}
