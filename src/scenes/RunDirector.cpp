#include "scenes/RunDirector.h"

#include "platform/runtime/Engine.h"

namespace velkar {

void RunDirector::Update() {
    MainManager* manager = MainManager::Instance.get();
    if (!manager) return;
    const MainManager::RunState state = manager->State();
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
