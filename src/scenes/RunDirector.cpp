/*
 * Keeps the game going without a player, on two clocks. Update runs on game time, watches the
 * manager's run state and starts or resets the run once a state has lasted long enough;
 * AnswerOverlay runs from the engine's real-time listener and answers platform overlays.
 */
#include "scenes/RunDirector.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Overlay.h"

namespace velkar {

void RunDirector::Awake() {
    // The engine keeps its listeners for its whole life; the reference goes empty with the director.
    const engine::Ref<RunDirector> self = this;
    gameObject().engine().AddRealTimeListener([self](double realTime) {
        if (RunDirector* director = self.get()) director->AnswerOverlay(realTime);
    });
}

void RunDirector::AnswerOverlay(double realTime) {
    engine::Overlay* top = engine::Overlays::Top();
    if (!top) {
        overlayUpSince = -1.0;
        return;
    }
    // The first call that finds a screen up only starts the clock.
    if (overlayUpSince < 0.0) overlayUpSince = realTime;
    if (realTime - overlayUpSince < resultDelay) return;
    // A screen that does not accept "watch" is told to close; either way the wait then starts
    // afresh.
    if (!top->Answer("watch")) top->Answer("close");
    overlayUpSince = -1.0;
}

void RunDirector::Update() {
    MainManager* manager = MainManager::Instance.get();
    if (!manager) return;
    const MainManager::RunState state = manager->State();
    // Counting on the change alone counts a loss once, however many frames it lasts.
    if (state != last) {
        last = state;
        inState = 0.0f;
        if (state == MainManager::RunState::GameOver) ++deaths;
        if (state == MainManager::RunState::LevelPassed) ++levelsPassed;
    }
    inState += engine::Time::deltaTime();
    switch (state) {
    case MainManager::RunState::Ready:
        if (inState >= startDelay) {
            manager->StartGame();
            ++runsStarted;
        }
        break;
    case MainManager::RunState::GameOver:
        if (inState >= resultDelay) manager->ResetGame(false, true, true);
        break;
    case MainManager::RunState::LevelPassed:
        if (inState >= resultDelay) manager->ResetGame(false, true, false);
        break;
    default: break;
    }
}

} // namespace velkar
