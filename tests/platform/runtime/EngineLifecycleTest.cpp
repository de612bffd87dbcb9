/*
 * Checks the order in which the engine calls a component's steps, and how pausing holds them back.
 * Outside a build group a component on an active object is woken and enabled as soon as it is
 * added; in a scene, a template or a BeginBuild group all wake before any is enabled. Start waits
 * for a Step, and updates follow creation order. Pause notices are queued by NotifyPause and
 * delivered by the next Step. Tests mostly compare the whole log, so a lost, added or moved call
 * shows up, and they clear it between phases.
 */
#include "platform/runtime/Engine.h"
#include "platform/log/Log.h"
#include "RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace engine;

namespace {
// Writes its id and the step's name through a pointer to the test's vector, which must outlive the
// component. It has no LateUpdate, so the expected list of the test below ends with the Updates.
struct Recorder : Component {
    std::vector<std::string>* log;
    std::string id;
    Recorder(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void Awake() override { log->push_back(id + ".Awake"); }
    void OnEnable() override { log->push_back(id + ".OnEnable"); }
    void Start() override { log->push_back(id + ".Start"); }
    void Update() override { log->push_back(id + ".Update"); }
    void OnDisable() override { log->push_back(id + ".OnDisable"); }
    void OnDestroy() override { log->push_back(id + ".OnDestroy"); }
};
} // namespace

TEST(EngineLifecycle, SceneLoadWakesAllBeforeAnyStart) {
    std::vector<std::string> log; // outlives the engine, whose teardown still reports OnDestroy
    Engine engine;
    engine.RegisterScene(0, "Main", [&](Engine& e) {
        e.CreateObject("a")->AddComponent<Recorder>(&log, "a");
        e.CreateObject("b")->AddComponent<Recorder>(&log, "b");
    });
    // Builds, wakes and enables the scene before returning; the Step after it adds only Start and
    // Update.
    engine.LoadScene(0);
    engine.Step(1.0f / 60);
    std::vector<std::string> expected{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable",
                                      "a.Start", "b.Start", "a.Update", "b.Update"};
    EXPECT_EQ(log, expected);
}

namespace rt = runtime_test;

namespace {

// The scene the game relies on: creation steps of all, then Starts by StartOrder (the UI before the
// game manager even though the manager was created first), then Updates in creation order.
TEST(EngineLifecycle, StartsFollowStartOrderNotCreationOrder) {
    std::vector<std::string> log;
    Engine engine;
    engine.RegisterScene(1, "Main", [&](Engine& e) {
        // The last argument is the start order. Creation order is 10, 0, -5, the reverse of the
        // starting order, so the two cannot be mistaken for each other.
        e.CreateObject("manager")->AddComponent<rt::Recorder>(&log, "manager", 10);
        e.CreateObject("ui")->AddComponent<rt::Recorder>(&log, "ui", 0);
        e.CreateObject("early")->AddComponent<rt::Recorder>(&log, "early", -5);
    });
    engine.LoadScene(1);
    EXPECT_EQ(log, (std::vector<std::string>{"manager.Awake", "ui.Awake", "early.Awake", "manager.OnEnable",
                                             "ui.OnEnable", "early.OnEnable"}));
    log.clear();
    engine.Step(1.0f / 60);
    // The start order sorts the Starts alone, lowest first: -5, 0, 10. Update and LateUpdate still
    // go manager, ui, early.
    EXPECT_EQ(log, (std::vector<std::string>{"early.Start", "ui.Start", "manager.Start", "manager.Update",
                                             "ui.Update", "early.Update", "manager.LateUpdate", "ui.LateUpdate",
                                             "early.LateUpdate"}));
}

TEST(EngineLifecycle, TemplateComponentsAllWakeBeforeAnyIsEnabled) {
    std::vector<std::string> log;
    Engine engine;
    const Prefab prefab{"thing", [&](GameObject& root) {
                            root.AddComponent<rt::Recorder>(&log, "p");
                            root.AddComponent<rt::Recorder>(&log, "q");
                            // Made by the template's own function, so the child belongs to the
                            // same group: r wakes after p and q and before p is enabled.
                            GameObject* child = root.engine().CreateObject("child");
                            child->transform().SetParent(&root.transform(), false);
                            child->AddComponent<rt::Recorder>(&log, "r");
                        }};
    engine.Instantiate(prefab);
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "q.Awake", "r.Awake", "p.OnEnable", "q.OnEnable",
                                             "r.OnEnable"}));
}

// Created during an Update: woken at once, started at the start of the next frame, never updated
// in the frame that made it.
TEST(EngineLifecycle, RuntimeInstantiateWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    std::vector<std::string> log;
    Engine engine;
    const Prefab prefab{"spawned", [&](GameObject& root) { root.AddComponent<rt::Recorder>(&log, "x"); }};
    auto* spawner = engine.CreateObject("spawner")->AddComponent<rt::Hook>();
    spawner->onUpdate = [&](rt::Hook&) {
        if (engine.FrameCount() != 2) return;
        log.push_back("spawn");
        engine.Instantiate(prefab);
        log.push_back("spawned");
    };
    HeadlessDriver driver;
    // Frame 1 logs nothing, frame 2 spawns, and frame 3 starts and updates x. That "spawned"
    // follows x.OnEnable shows that Instantiate runs both steps before it returns.
    driver.RunFrames(engine, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"spawn", "x.Awake", "x.OnEnable", "spawned", "x.Start", "x.Update",
                                             "x.LateUpdate"}));
}

TEST(EngineLifecycle, InstantiatedFromStartIsStartedInTheSameFrame) {
    std::vector<std::string> log;
    Engine engine;
    const Prefab prefab{"spawned", [&](GameObject& root) { root.AddComponent<rt::Recorder>(&log, "x"); }};
    // The Start pass must pick up components added while it runs. No frame check is needed,
    // because Start comes only once.
    engine.CreateObject("spawner")->AddComponent<rt::Hook>()->onStart = [&](rt::Hook&) { engine.Instantiate(prefab); };
    engine.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"x.Awake", "x.OnEnable", "x.Start", "x.Update", "x.LateUpdate"}));
}

TEST(EngineLifecycle, InactiveObjectWakesOnlyWhenActivatedAndChildrenFollow) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    GameObject* hiddenChild = nullptr;
    engine.RegisterScene(0, "Main", [&](Engine& e) {
        parent = e.CreateObject("parent");
        parent->SetActive(false);
        parent->AddComponent<rt::Recorder>(&log, "parent");
        child = e.CreateObject("child");
        child->transform().SetParent(&parent->transform());
        child->AddComponent<rt::Recorder>(&log, "child");
        hiddenChild = e.CreateObject("hidden");
        hiddenChild->transform().SetParent(&parent->transform());
        // Switched off by its own flag as well, so activating the parent later does not reach it.
        hiddenChild->SetActive(false);
        hiddenChild->AddComponent<rt::Recorder>(&log, "hidden");
    });
    engine.LoadScene(0);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(log.empty());
    // The child is inactive only through its parent: its own flag is still set, which is why it
    // follows when the parent comes on.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    parent->SetActive(true);
    // SetActive outside a build group wakes and enables the parent before it goes on to the child,
    // unlike a scene load, where every Awake comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.Awake", "parent.OnEnable", "child.Awake", "child.OnEnable"}));
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(rt::CountOf(log, "parent.Start"), 1u);
    EXPECT_EQ(rt::CountOf(log, "child.Update"), 1u);

    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"parent.OnDisable", "child.OnDisable"}));
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_TRUE(log.empty());

    parent->SetActive(true);
    // Coming back brings OnEnable but no second Awake.
    EXPECT_EQ(log, (std::vector<std::string>{"parent.OnEnable", "child.OnEnable"}));
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(rt::CountOf(log, "parent.Start"), 0u) << "Start runs once in a component's life";
    EXPECT_EQ(rt::CountOf(log, "hidden.Awake"), 0u);
}

TEST(EngineLifecycle, EnableAndDisableComponent) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* go = engine.CreateObject("go");
    auto* r = go->AddComponent<rt::Recorder>(&log, "r");
    engine.Step(1.0f / 60);
    log.clear();

    r->SetEnabled(false);
    EXPECT_FALSE(r->isActiveAndEnabled());
    engine.Step(1.0f / 60);
    r->SetEnabled(true);
    engine.Step(1.0f / 60);
    // The step taken while disabled adds nothing, and enabling again brings no second Start.
    // OnDisable and OnEnable are written by SetEnabled itself.
    EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable", "r.OnEnable", "r.Update", "r.LateUpdate"}));

    // Disabled before its creation step: woken, but neither enabled nor started until enabled.
    log.clear();
    // The group holds back the creation step, which leaves time to clear the flag. Without it
    // AddComponent would have enabled the component before SetEnabled(false) could run.
    engine.BeginBuild();
    auto* late = engine.CreateObject("late")->AddComponent<rt::Recorder>(&log, "late");
    late->SetEnabled(false);
    engine.EndBuild();
    engine.Step(1.0f / 60);
    EXPECT_EQ(rt::From(log, "late.Awake"), (std::vector<std::string>{"late.Awake", "r.Update", "r.LateUpdate"}));
    log.clear();
    late->SetEnabled(true);
    engine.Step(1.0f / 60);
    // Start had been held over until now. It runs at the beginning of the step, and late then
    // updates after r, which was created first.
    EXPECT_EQ(rt::From(log, "late.OnEnable"),
              (std::vector<std::string>{"late.OnEnable", "late.Start", "r.Update", "late.Update", "r.LateUpdate",
                                        "late.LateUpdate"}));
}

// A component that comes back, however it went (its flag, its object, its parent), takes its
// place in creation order again rather than joining the end.
TEST(EngineLifecycle, UpdatesKeepCreationOrderAfterAComponentComesBack) {
    // One way to switch b off and on again. The text names the failing way in the test output.
    struct Case {
        const char* how;
        std::function<void(GameObject& object, bool on)> set;
    };
    const std::vector<Case> cases = {
        {"enabled flag", [](GameObject& o, bool on) { o.GetComponent<rt::Recorder>()->SetEnabled(on); }},
        {"object active", [](GameObject& o, bool on) { o.SetActive(on); }},
        {"parent active", [](GameObject& o, bool on) { o.transform().parent()->gameObject().SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<std::string> log;
        Engine engine;
        engine.CreateObject("a")->AddComponent<rt::Recorder>(&log, "a");
        // The holder exists for the parent case, but it is made in each case so that the creation
        // order is the same in all three.
        GameObject* holder = engine.CreateObject("holder");
        GameObject* b = engine.CreateObject("b");
        b->transform().SetParent(&holder->transform());
        // Created between a and c, so a component that merely joined the end on its return would
        // give a, c, b.
        b->AddComponent<rt::Recorder>(&log, "b");
        engine.CreateObject("c")->AddComponent<rt::Recorder>(&log, "c");
        engine.Step(1.0f / 60);

        c.set(*b, false);
        engine.Step(1.0f / 60); // a frame that walks the list without it
        engine.Step(1.0f / 60);
        c.set(*b, true);
        // Drops the OnDisable and OnEnable lines written while switching, leaving one clean frame
        // to compare.
        log.clear();
        engine.Step(1.0f / 60);
        EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.LateUpdate", "b.LateUpdate",
                                                 "c.LateUpdate"}));
    }
}

// Enabled from inside an Update, a started component is updated in that frame when its turn is
// still to come, and not a second time when its turn has passed.
TEST(EngineLifecycle, AComponentEnabledDuringTheUpdatesGetsItsTurnOnce) {
    std::vector<std::string> log;
    Engine engine;
    auto* first = engine.CreateObject("first")->AddComponent<rt::Recorder>(&log, "first");
    auto* toggler = engine.CreateObject("toggler")->AddComponent<rt::Hook>();
    auto* last = engine.CreateObject("last")->AddComponent<rt::Recorder>(&log, "last");
    engine.Step(1.0f / 60);
    first->SetEnabled(false);
    last->SetEnabled(false);
    // One frame with both switched off, so that the next one begins with neither in the updates.
    engine.Step(1.0f / 60);

    toggler->onUpdate = [&](rt::Hook&) {
        log.push_back("toggle");
        first->SetEnabled(true);
        last->SetEnabled(true);
        // A template made here is not updated until it has started, next frame.
        engine.Instantiate(Prefab{"made", [&](GameObject& root) { root.AddComponent<rt::Recorder>(&log, "made"); }});
    };
    log.clear();
    engine.Step(1.0f / 60);
    // The turn of first has passed, so it has no Update here, but LateUpdate is a separate pass
    // after all the Updates and includes it. The turn of last is still to come, so it gets both.
    // The new component has not started and gets neither.
    EXPECT_EQ(log, (std::vector<std::string>{"toggle", "first.OnEnable", "last.OnEnable", "made.Awake",
                                             "made.OnEnable", "last.Update", "first.LateUpdate", "last.LateUpdate"}));
    // Without this each further frame would create another component and write another "toggle".
    toggler->onUpdate = nullptr;
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"made.Start", "first.Update", "last.Update", "made.Update",
                                             "first.LateUpdate", "last.LateUpdate", "made.LateUpdate"}));
}

TEST(EngineLifecycle, ReparentingUnderAnInactiveParentDisablesAndBack) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* hidden = engine.CreateObject("hidden");
    hidden->SetActive(false);
    GameObject* mover = engine.CreateObject("mover");
    mover->AddComponent<rt::Recorder>(&log, "mover");
    GameObject* sleeper = engine.CreateObject("sleeper");
    sleeper->SetActive(false);
    sleeper->AddComponent<rt::Recorder>(&log, "sleeper");
    sleeper->transform().SetParent(&hidden->transform());
    // Its own flag is now set, but the hidden parent still keeps it inactive, so Awake waits for
    // the move to the root below.
    sleeper->SetActive(true); // still under the inactive parent: not woken
    engine.Step(1.0f / 60);
    log.clear();

    mover->transform().SetParent(&hidden->transform());
    // The move alone changes the active state; no step is needed for that.
    EXPECT_FALSE(mover->activeInHierarchy());
    engine.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"mover.OnDisable"}));

    log.clear();
    mover->transform().SetParent(nullptr);
    sleeper->transform().SetParent(nullptr);
    engine.Step(1.0f / 60);
    // The mover started in the first step and needs only OnEnable. The sleeper has never been
    // awake and goes through Awake, OnEnable and Start in this order.
    EXPECT_EQ(log, (std::vector<std::string>{"mover.OnEnable", "sleeper.Awake", "sleeper.OnEnable", "sleeper.Start",
                                             "mover.Update", "sleeper.Update", "mover.LateUpdate",
                                             "sleeper.LateUpdate"}));
}

// A component that hides its own object while being enabled must leave the rest untouched.
TEST(EngineLifecycle, DeactivatingFromOnEnableStopsTheActivation) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* go = engine.CreateObject("go");
    go->SetActive(false);
    // Added before the Recorder, so it switches the object off while the activation has not yet
    // reached that second component.
    go->AddComponent<rt::Hook>()->onEnable = [](rt::Hook& h) { h.gameObject().SetActive(false); };
    go->AddComponent<rt::Recorder>(&log, "later");
    go->SetActive(true);
    EXPECT_FALSE(go->activeSelf());
    engine.Step(1.0f / 60);
    // The activation goes component by component and stopped at the hook: the Recorder was neither
    // woken nor enabled, and so was not told OnDisable either.
    EXPECT_TRUE(log.empty());
}

TEST(EngineLifecycle, PauseAndResumeReachComponentsAndListeners) {
    std::vector<std::string> log;
    Engine engine;
    engine.CreateObject("a")->AddComponent<rt::Recorder>(&log, "a");
    GameObject* off = engine.CreateObject("off");
    // A disabled component gets no updates but still hears pause and resume, as the expected log
    // shows.
    off->AddComponent<rt::Recorder>(&log, "off")->SetEnabled(false);
    engine.AddPauseListener([&](bool paused) { log.push_back(paused ? "listener.Pause" : "listener.Resume"); });
    engine.Step(1.0f / 60);

    engine.NotifyPause(true);
    EXPECT_FALSE(engine.IsPaused()) << "delivered in the next frame, not from the caller";
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_TRUE(engine.IsPaused());
    // Listeners are told first, then components in creation order. The frame that delivers the
    // pause still runs its updates.
    EXPECT_EQ(log, (std::vector<std::string>{"listener.Pause", "a.Pause", "off.Pause", "a.Update", "a.LateUpdate"}));

    engine.NotifyPause(false);
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_FALSE(engine.IsPaused());
    // Index 2 follows from that same order: the listener, a, then off.
    EXPECT_EQ(log[2], "off.Resume");
}

namespace {
// Stands in for a physics system by counting the frames in which the engine calls AfterUpdate.
struct CountingSystem : FrameSystem {
    int steps = 0;
    void AfterUpdate() override { ++steps; }
};

// Waits before it writes, so starting the task logs nothing. A wait of zero seconds lets it
// through once a frame, and it never ends by itself. The pointer is copied into the coroutine, but
// the vector behind it must outlive the task.
Task LogEachFrame(std::vector<std::string>* log) {
    for (;;) {
        co_await WaitForSeconds{0.0f};
        log->push_back("task@" + std::to_string(Time::frameCount()));
    }
}
} // namespace

// A suspended application, as a phone suspends it: while paused nothing of the game moves, work
// posted from other threads is still applied, and the resume frame carries on from where it stood.
TEST(EngineLifecycle, WhilePausedNoGameFrameRunsAndTheResumeCarriesOn) {
    std::vector<std::string> log;
    Engine engine;
    CountingSystem physics;
    engine.AddSystem(&physics);
    auto* recorder = engine.CreateObject("a")->AddComponent<rt::Recorder>(&log, "a");
    // This call and the task come round every frame, so either of them slipping through a pause
    // would show in the log.
    recorder->InvokeFunction("tick", [&] { log.push_back("invoke"); }, 0.0f, 0.0f);
    recorder->StartTask(LogEachFrame(&log));
    HeadlessDriver driver;
    driver.RunFrames(engine, 2);

    engine.NotifyPause(true);
    driver.RunFrames(engine, 1); // the frame that delivers the pause still finishes
    // These values are taken after the frame that delivered the pause, as that frame still counts
    // as a game frame.
    const int64_t frame = engine.FrameCount();
    const double time = engine.Time();
    const double realTime = engine.RealTime();
    const int physicsSteps = physics.steps;
    log.clear();

    int posted = 0;
    // Posted once and followed by 30 paused frames: it must run despite the pause, and not again
    // in each frame.
    engine.MainThread().Post([&] { ++posted; });
    // Made during the pause: it wakes and is enabled at once, while its Start is held until the
    // resume.
    engine.CreateObject("late")->AddComponent<rt::Recorder>(&log, "late");
    driver.RunFrames(engine, 30);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(engine.FrameCount(), frame);
    EXPECT_EQ(engine.Time(), time);
    EXPECT_EQ(engine.DeltaTime(), 0.0f);
    // Thirty driver frames add 30/60 = 0.5 seconds of real time and nothing to the game time.
    EXPECT_NEAR(engine.RealTime(), realTime + 30.0 / 60, 1e-6) << "real time goes on, for the overlays";
    EXPECT_EQ(physics.steps, physicsSteps);
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"})) << "no Start, Update, call or task";

    engine.NotifyPause(false);
    log.clear();
    // Real time takes the whole gap and ends 0.5 + 5 = 5.5 seconds past the pause, while game time
    // moves on by 1/60.
    driver.RunFrame(engine, 5.0f); // the wall-clock gap since the last frame spent suspended
    EXPECT_EQ(engine.FrameCount(), frame + 1);
    EXPECT_NEAR(engine.Time(), time + 1.0 / 60, 1e-6) << "the game goes on by one frame, not by the gap";
    EXPECT_NEAR(engine.RealTime(), realTime + 30.0 / 60 + 5.0, 1e-5);
    EXPECT_EQ(physics.steps, physicsSteps + 1);
    const std::string resumed = "task@" + std::to_string(frame + 1);
    // The late component hears Resume although it never heard the Pause, and it hears it before
    // its Start. The rest is an ordinary frame: updates, the call, the task, late updates.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Resume", "late.Resume", "late.Start", "a.Update", "late.Update",
                                             "invoke", resumed, "a.LateUpdate", "late.LateUpdate"}));
    // The system is declared after the engine and is therefore destroyed before it, so the engine
    // must let go of the address first.
    engine.RemoveSystem(&physics);
}

// A pause and its resume within one frame leave the frame running, and a pause notice that
// arrives while paused changes nothing.
TEST(EngineLifecycle, PauseNoticesDecideByTheLastOne) {
    std::vector<std::string> log;
    Engine engine;
    engine.CreateObject("a")->AddComponent<rt::Recorder>(&log, "a");
    engine.Step(1.0f / 60);

    engine.NotifyPause(true);
    engine.NotifyPause(false);
    log.clear();
    engine.Step(1.0f / 60);
    // Both notices are delivered, in order, and only then is it decided whether the frame runs.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Update", "a.LateUpdate"}));

    engine.NotifyPause(true);
    engine.Step(1.0f / 60);
    const int64_t frame = engine.FrameCount();
    engine.NotifyPause(false);
    // The mirror case: a resume taken back by a pause before any Step delivers it. Both are still
    // heard, but the frame count stays where it was.
    engine.NotifyPause(true);
    log.clear();
    engine.Step(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Resume", "a.Pause"}));
    EXPECT_EQ(engine.FrameCount(), frame);
    EXPECT_TRUE(engine.IsPaused());

    // Between a resume reported inside a frame and the frame that delivers it, the engine is paused
    // with its resume on the way; the last notice decides that too.
    EXPECT_FALSE(engine.ResumePending());
    engine.NotifyPause(false);
    // The resume is only queued. Until a Step delivers it the engine counts as paused, and
    // ResumePending is what tells this state from a lasting pause.
    EXPECT_TRUE(engine.IsPaused());
    EXPECT_TRUE(engine.ResumePending());
    engine.NotifyPause(true);
    EXPECT_FALSE(engine.ResumePending());
    engine.NotifyPause(false);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_FALSE(engine.ResumePending());
}

// Each source holds the pause on its own: the focus coming back under a store sheet does not resume
// the game, the sheet closing does, and the game hears one pause and one resume in all.
TEST(EngineLifecycle, APauseLastsUntilEverySourceLetsGo) {
    using Source = Engine::PauseSource;
    std::vector<std::string> log;
    Engine engine;
    engine.CreateObject("a")->AddComponent<rt::Recorder>(&log, "a");
    engine.Step(1.0f / 60);
    // Keeps only the pause and resume lines, as the steps between them also log updates. It holds
    // the log by reference and so reads whatever is there when it is called.
    const auto pauses = [&log] {
        std::vector<std::string> notices;
        for (const std::string& line : log) {
            if (line == "a.Pause" || line == "a.Resume") notices.push_back(line);
        }
        return notices;
    };
    log.clear();
    engine.NotifyPause(true, Source::Overlay);
    engine.Step(1.0f / 60);
    // A second source joins a pause already in force, so no further notice reaches the component.
    engine.NotifyPause(true, Source::Focus);
    engine.Step(1.0f / 60);
    engine.NotifyPause(false, Source::Focus);
    engine.Step(1.0f / 60);
    EXPECT_TRUE(engine.IsPaused()) << "the sheet is still up";
    const int64_t frame = engine.FrameCount();
    engine.Step(1.0f / 60);
    // A further step with the overlay still holding must not advance the game.
    EXPECT_EQ(engine.FrameCount(), frame);
    engine.NotifyPause(false, Source::Overlay);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(engine.IsPaused());
    // The last holder has let go, so the frame that delivers the resume runs as a game frame.
    EXPECT_EQ(engine.FrameCount(), frame + 1);
    // A source letting go of a pause it does not hold, or pausing twice, changes nothing.
    engine.NotifyPause(false, Source::Focus);
    engine.NotifyPause(true, Source::Focus);
    // A source either holds the pause or does not; its calls are not counted. One release after
    // two pauses is enough to resume.
    engine.NotifyPause(true, Source::Focus);
    engine.Step(1.0f / 60);
    engine.NotifyPause(false, Source::Focus);
    engine.Step(1.0f / 60);
    // The first pair comes from the overlay and the second from the focus. The focus changes made
    // under the overlay left no line.
    EXPECT_EQ(pauses(), (std::vector<std::string>{"a.Pause", "a.Resume", "a.Pause", "a.Resume"}));
}

TEST(EngineLifecycle, ExceptionInAStepIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> log;
    Engine engine;
    // Created before the Recorder, so the exception comes first and would cost the Recorder its
    // Update if it ended the pass.
    engine.CreateObject("thrower")->AddComponent<rt::Hook>()->onUpdate = [](rt::Hook&) {
        throw std::runtime_error("broken");
    };
    engine.CreateObject("after")->AddComponent<rt::Recorder>(&log, "after");
    Log::Capture capture;
    engine.Step(1.0f / 60);
    // The engine catches the exception around the single call, and the message names the step, the
    // object and the exception's own text.
    EXPECT_TRUE(capture.Contains("Exception in Update of thrower: broken"));
    EXPECT_EQ(rt::CountOf(log, "after.Update"), 1u);
}

} // namespace
