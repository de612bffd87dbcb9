#pragma once
#include "ui/UiController.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace velkar {

class AutopilotDriver;

// Presses through the screens as a patient player does, for the autopilot and the long flow
// tests: the tutorial's three presses and its end control, the start button once a run is ready,
// the restart button after a lost run (waiting out the second-chance offer), the reward and go-on
// controls after a passed level, and the later choice of the rating prompt. Only controls on
// screen are pressed, through their click handlers. An ad that comes up over the game is watched
// to its end, or closed.
class MenuPilot final : public engine::Component {
public:
    engine::Ref<engine::GameObject> LeftButton;
    engine::Ref<engine::GameObject> RightButton;
    // When set, the menus are pressed only while this autopilot steers (a script may hand it over).
    engine::Ref<AutopilotDriver> Steering;
    float waitBeforePress = 0.6f; // seconds of game time a screen is looked at before a press

    int runsStarted = 0;
    int deaths = 0;
    int levelsPassed = 0;

    // Clicks the control of that name when it is on screen; false when it is not.
    static bool Click(engine::Engine& engine, std::string_view name);
    // Whether the object of that name is on screen (it and all its parents active).
    static bool Shown(engine::Engine& engine, std::string_view name);

    int StartOrder() const override { return 200; }
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Tutorial();
    bool Press(std::string_view name);
    bool IsShown(std::string_view name);
    void Later(std::function<void()> tap);
    // Every frame in real time, paused or not: a platform screen over the game gets its answer.
    void AnswerOverlay(double realTime);
    // The screen objects by name, looked up once: a frame of play must not search the scene.
    engine::GameObject* Object(std::string_view name);

    std::map<std::string, engine::Ref<engine::GameObject>, std::less<>> objects;

    Context last = Context::Start;
    float waited = 0.0f;
    int tutorialPresses = 0;
    double overlayUpSince = -1.0;
};

} // namespace velkar
