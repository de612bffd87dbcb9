/*
 * Plays the menus without a person: each frame it compares the current screen with the last one,
 * counts deaths and passed levels on a change, and after a wait presses the control that leads on.
 * Its presses are posted to the main thread, while platform overlays are answered from a real-time
 * listener that also runs when the game is paused. The static Shown and Click search the engine
 * and act at once; the instance methods go through a cache of objects.
 */
#include "scenes/MenuPilot.h"

#include "scenes/AutopilotDriver.h"
#include "scenes/SteeringInput.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Overlay.h"

#include <utility>

namespace velkar {

bool MenuPilot::Shown(engine::Engine& engine, std::string_view name) {
    engine::GameObject* o = engine.Find(name, true);
    return o && o->activeInHierarchy();
}

bool MenuPilot::Click(engine::Engine& engine, std::string_view name) {
    engine::GameObject* o = engine.Find(name, false);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button || !o->activeInHierarchy()) return false;
    button->Click();
    return true;
}

void MenuPilot::Awake() {
    // The engine keeps its listeners for its whole life; the reference goes empty with the pilot.
    const engine::Ref<MenuPilot> self = this;
    gameObject().engine().AddRealTimeListener([self](double realTime) {
        if (MenuPilot* pilot = self.get()) pilot->AnswerOverlay(realTime);
    });
}

void MenuPilot::AnswerOverlay(double realTime) {
    engine::Overlay* top = engine::Overlays::Top();
    // Without a Steering reference the pilot is on. A disabled one also clears the clock, so the
    // wait starts anew after a hand-over.
    if (!top || (Steering && !Steering->enabled())) {
        overlayUpSince = -1.0;
        return;
    }
    // A negative value means that no overlay is being timed. With a wait of 0.6, one first seen at
    // 10.0 is answered at the first call from 10.6 on.
    if (overlayUpSince < 0.0) overlayUpSince = realTime;
    if (realTime - overlayUpSince < waitBeforePress) return;
    // Closing is tried when the overlay did not take "watch". The clock restarts either way, so an
    // overlay that stays up is answered again after another full wait.
    if (!top->Answer("watch")) top->Answer("close");
    overlayUpSince = -1.0;
}

void MenuPilot::Start() { last = UiController::CurrentContext(); }

engine::GameObject* MenuPilot::Object(std::string_view name) {
    auto it = objects.find(name);
    // An empty reference means the object was destroyed, so it is searched for again. A failed
    // search is not stored and is repeated at the next call.
    if (it == objects.end() || !it->second) {
        engine::GameObject* found = gameObject().engine().Find(name, true);
        if (!found) return nullptr;
        it = objects.insert_or_assign(std::string(name), engine::Ref<engine::GameObject>(found)).first;
    }
    return it->second.get();
}

bool MenuPilot::IsShown(std::string_view name) {
    engine::GameObject* o = Object(name);
    return o && o->activeInHierarchy();
}

bool MenuPilot::Press(std::string_view name) {
    engine::GameObject* o = Object(name);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button || !o->activeInHierarchy()) return false;
    Later([target = engine::Ref<engine::Button>(button)] {
        // Checked a second time, since the button may have been destroyed or hidden between the
        // press and the next frame.
        engine::Button* b = target.get();
        if (b && b->gameObject().activeInHierarchy()) b->Click();
    });
    waited = 0.0f;
    return true;
}

// A finger's tap reaches the game before the frame's steps, so the pilot's taps land at the start
// of the next frame too: a recorded play then replays frame for frame.
void MenuPilot::Later(std::function<void()> tap) { gameObject().engine().MainThread().Post(std::move(tap)); }

void MenuPilot::Update() {
    if (Steering && !Steering->enabled()) {
        waited = 0.0f;
        return;
    }
    const Context context = UiController::CurrentContext();
    if (context != last) {
        last = context;
        waited = 0.0f;
        if (context == Context::GameOver || context == Context::GameOverWithHighscore) ++deaths;
        if (context == Context::LevelPassed) ++levelsPassed;
    }
    waited += engine::Time::deltaTime();
    if (waited < waitBeforePress) return;
    // A prompt over the screen takes the press first, as it does for a player.
    if (IsShown("RateUsPanel")) {
        Press("RateLaterButton");
        return;
    }
    switch (context) {
    case Context::Start:
    case Context::AfterRewardedVideo:
        if (!IsShown("Loader") && Press("StartButton")) ++runsStarted;
        break;
    case Context::Tutorial: Tutorial(); break;
    case Context::GameOver:
    case Context::GameOverWithHighscore: Press("RestartButton"); break;
    case Context::LevelPassed:
        if (!Press("RewardOkButton")) Press("NextLevelButton");
        break;
    case Context::NotificationReward: Press("NotificationOkButton"); break;
    case Context::Exit: Press("CancelQuitButton"); break;
    case Context::Shop: Press("CloseButton"); break;
    default: break;
    }
}

// Left, right, then one more press end the tutorial's lesson; its end control starts the game.
void MenuPilot::Tutorial() {
    if (Press("TutorialRestartButton")) {
        tutorialPresses = 0;
        return;
    }
    // Counts 0, 1 and 2 press left, right and left; after that the pilot waits for the end control
    // to appear.
    if (tutorialPresses >= 3) return;
    engine::GameObject* button = (tutorialPresses % 2 == 0 ? LeftButton : RightButton).get();
    const int pointer = tutorialPresses % 2 == 0 ? SteeringInput::LeftPointerId : SteeringInput::RightPointerId;
    Later([target = engine::Ref<engine::GameObject>(button), pointer] {
        SteeringInput::Press(target.get(), pointer, true);
        SteeringInput::Press(target.get(), pointer, false);
    });
    ++tutorialPresses;
    waited = 0.0f;
}

} // namespace velkar
