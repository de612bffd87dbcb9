#pragma once
#include "core/MainManager.h"

#include "platform/runtime/Component.h"

namespace velkar {

// Until the menus exist, starts each prepared run, restarts after a lost run and goes on after a
// passed level, through the same game-manager calls the result screens make. A platform screen
// that comes up (an interstitial after a restart) is watched to its end after `resultDelay`
// seconds of real time, so directed play never waits on a screen nobody answers.
class RunDirector final : public engine::Component {
public:
    float startDelay = 0.6f;
    float resultDelay = 1.0f;
    int runsStarted = 0;
    int levelsPassed = 0;
    int deaths = 0;

    int StartOrder() const override { return 200; }
    void Awake() override;
    void Update() override;

private:
    // Runs every frame in real time, also while the application is paused under the screen.
    void AnswerOverlay(double realTime);

    MainManager::RunState last = MainManager::RunState::Ready;
    float inState = 0.0f;
    double overlayUpSince = -1.0; // real time; negative while no platform screen is up
};

} // namespace velkar
