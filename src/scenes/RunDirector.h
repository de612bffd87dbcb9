#pragma once
#include "core/MainManager.h"

#include "platform/runtime/Component.h"

namespace velkar {

// Until the menus exist, starts each prepared run, restarts after a lost run and goes on after a
// passed level, through the same game-manager calls the result screens make.
class RunDirector final : public engine::Component {
public:
    float startDelay = 0.6f;
    float resultDelay = 1.0f;
    int runsStarted = 0;
    int levelsPassed = 0;
    int deaths = 0;

    int StartOrder() const override { return 200; }
    void Update() override;

private:
    MainManager::RunState last = MainManager::RunState::Ready;
    float inState = 0.0f;
};

} // namespace velkar
