#pragma once
#include "platform/runtime/Component.h"

#include <string>

namespace velkar {

// The start-up of the application, in the boot scene: initialises the outside services, counts the
// launch, gives the first launch its default ball, first-entry moment and three reminders, and loads
// the main scene once the splash is done and analytics is ready. Its object lives on into the main
// scene; the component itself removes itself when it has loaded it.
class InitManager final : public engine::Component {
public:
    // Set by the splash when it has run its course; nothing sets it back.
    static inline bool canLoadMainScene = false;

    // How long, in real time from the boot scene's start, the start-up waits for analytics to say
    // that it is ready before the main scene is loaded without it. A failed check does not wait.
    static constexpr double AnalyticsWaitSeconds = 15.0;

    void Awake() override;
    void Update() override;

    // Tells the attribution service who the player is and which application this is, then starts it.
    void InitAppsFlyer();

    // A fresh process's class state, for tests that boot more than once.
    static void ResetClassState();

private:
    // The attribution service's developer key, a setting; a credential, so never logged.
    static std::string APPS_FLYER_DEV_KEY();
    // Whether this installation was launched before: a stored launch count (of any value), or a
    // trace of an earlier run where the preferences lost it.
    static bool RanBefore();
    // Gives back a first entry the preferences lost, from the moment the first reminder was scheduled.
    static void KeepFirstEntry();
    // The first launch's one guarded block: the first-entry moment and the three reminders.
    static void FirstLaunch();
    void LoadMainScene();

    double startedAt_ = 0.0;
};

} // namespace velkar
