/*
 * Checks how an engine runs coroutine tasks started by components: when a step runs, when a wait
 * ends, and what stopping, destroying or throwing does to the coroutine frame and to the state
 * kept for the task. The coroutines report through pointers to logs and counters held by the test
 * body. A test starts its tasks, steps the engine with a HeadlessDriver at 60 frames a second,
 * then compares log, counters and states. A task started before the first frame takes one step
 * inside StartTask and its next in frame 1, which explains the step counts expected below.
 */
#include "RuntimeTestSupport.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace engine;
namespace rt = runtime_test;

namespace {

// Counts live coroutine frames: a frame that is freed runs its locals' destructors.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    ~Alive() { --*count; }
    // A copy would lower the count without having raised it, so one frame must hold exactly one
    // guard.
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
};

// The wait comes in by value, so it is moved into the coroutine frame and still exists when the
// task suspends on it.
template <class W>
Task WaitThenLog(std::vector<std::string>* log, W wait) {
    log->push_back("task.first");
    co_await wait;
    log->push_back("task.resumed@" + std::to_string(Time::frameCount()));
}

// Counts a step before it waits, so steps is already 1 when StartTask returns and grows by one
// with each resume. The loop has no end of its own: alive drops only when the frame is destroyed
// from outside.
Task Forever(int* alive, int* steps) {
    Alive guard(alive);
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

// The co_await makes this a coroutine even when atOnce is true and no wait is reached, so the
// exception arises inside the task and not in the plain call that creates it.
Task Throws(bool atOnce) {
    if (!atOnce) co_await NextFrame{};
    throw std::runtime_error("bad");
}

// The first step runs inside StartTask; each wait resumes at its own point of a later (or, for the
// end of the frame, the same) frame. The task starts in frame 1's Update, at game time 1/60 s.
TEST(EngineTask, FirstStepAtOnceAndEachWaitsResumePoint) {
    struct Case {
        const char* what;
        // A factory rather than a ready Task, because the coroutine has to be created in frame 1
        // with the log of the case at hand.
        std::function<Task(std::vector<std::string>*)> make;
        float timeScale;
        std::vector<std::string> expected; // from the task's first step on, frames 1 to 40
    };
    const std::vector<std::string> frame1{"task.first", "w.LateUpdate"};
    auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Half a second at 60 frames a second is 30 frames, so a task begun in frame 1 resumes in
    // frame 31. With a time scale of 0 the game clock stands still and the wait outlasts the 40
    // frames, while the real clock still ends its wait in frame 31.
    const Case cases[] = {
        {"next frame", [](auto* log) { return WaitThenLog(log, NextFrame{}); }, 1.0f,
         concat(frame1, {"w.Update", "task.resumed@2", "w.LateUpdate"})},
        {"end of frame", [](auto* log) { return WaitThenLog(log, EndOfFrame{}); }, 1.0f,
         {"task.first", "w.LateUpdate", "task.resumed@1"}},
        {"game seconds", [](auto* log) { return WaitThenLog(log, WaitForSeconds{0.5f}); }, 1.0f,
         concat(frame1, {"w.Update", "task.resumed@31", "w.LateUpdate"})},
        {"game seconds, clock stopped", [](auto* log) { return WaitThenLog(log, WaitForSeconds{0.5f}); }, 0.0f,
         frame1},
        {"real seconds, clock stopped", [](auto* log) { return WaitThenLog(log, WaitForSecondsRealtime{0.5f}); },
         0.0f, concat(frame1, {"w.Update", "task.resumed@31", "w.LateUpdate"})},
    };
    for (const Case& c : cases) {
        // Declared before the engine and so destroyed after it: with the clock stopped, a task
        // holding this pointer is still waiting when the case ends.
        std::vector<std::string> log;
        Engine engine;
        engine.SetTimeScale(c.timeScale);
        GameObject* go = engine.CreateObject("w");
        go->AddComponent<rt::Recorder>(&log, "w");
        auto* hook = go->AddComponent<rt::Hook>();
        TaskId id = 0;
        hook->onUpdate = [&](rt::Hook& h) {
            if (engine.FrameCount() != 1) return;
            id = h.StartTask(c.make(&log), "waiting");
            // Looking at the last entry right after StartTask returns tells whether the first step
            // ran inside that call.
            log.push_back(log.back() == "task.first" ? "returned after the first step" : "first step missing");
        };
        HeadlessDriver driver;
        driver.RunFrames(engine, 40);
        // Every expected entry appears, in this order.
        auto tail = rt::From(log, "task.first");
        // One cursor walks the log and skips entries that were not asked for, so order is checked
        // and not adjacency.
        std::size_t at = 0;
        for (const auto& want : c.expected) {
            while (at < tail.size() && tail[at] != want) ++at;
            EXPECT_LT(at, tail.size()) << c.what << ": missing " << want;
            // Stepping past the match makes a repeated entry count anew: the second w.LateUpdate
            // of a case needs a second one in the log. Once an entry is missing the cursor stays
            // beyond the end, and the entries after it are reported as well.
            ++at;
        }
        EXPECT_EQ(rt::CountOf(log, "returned after the first step"), 1u) << c.what;
        const bool resumes = std::any_of(c.expected.begin(), c.expected.end(),
                                         [](const std::string& e) { return e.starts_with("task.resumed"); });
        std::size_t resumed = 0;
        // Matching the prefix alone also catches a resume in a frame that the case does not list.
        for (const auto& e : log) resumed += e.starts_with("task.resumed");
        EXPECT_EQ(resumed, resumes ? 1u : 0u) << c.what;
        EXPECT_EQ(hook->GetTaskState(id), resumes ? TaskState::Done : TaskState::Running) << c.what;
    }
}

TEST(EngineTask, TaskEndsWithItsComponentOrObject) {
    enum class Kill { Component, Object, Parent };
    for (Kill kill : {Kill::Component, Kill::Object, Kill::Parent}) {
        int alive = 0;
        int steps = 0;
        Engine engine;
        GameObject* parent = engine.CreateObject("parent");
        GameObject* go = engine.CreateObject("go");
        go->transform().SetParent(&parent->transform());
        auto* owner = go->AddComponent<rt::Hook>();
        // Sits on an object of its own, so it outlives all three kinds of kill and can still ask
        // for the state by id when the owner is gone.
        auto* watcher = engine.CreateObject("watcher")->AddComponent<rt::Hook>();
        const TaskId id = owner->StartTask(Forever(&alive, &steps), "forever");
        HeadlessDriver driver;
        driver.RunFrames(engine, 3);
        // One step inside StartTask and one in each of the three frames.
        EXPECT_EQ(steps, 4);
        EXPECT_EQ(watcher->GetTaskState(id), TaskState::Running);

        switch (kill) {
        case Kill::Component: engine.Destroy(owner); break;
        case Kill::Object: engine.Destroy(go); break;
        case Kill::Parent: engine.Destroy(parent); break;
        }
        // No frame has run since Destroy, so the count shows that outside a frame the task is
        // freed within the call itself.
        EXPECT_EQ(alive, 0) << "the coroutine frame is freed with its owner";
        driver.RunFrames(engine, 3);
        EXPECT_EQ(steps, 4);
        EXPECT_EQ(watcher->GetTaskState(id), TaskState::Aborted);
        EXPECT_EQ(engine.TaskCount(), 0u);
    }
}

// Destroyed in the middle of a frame: the task gets no further step even before the object is freed.
TEST(EngineTask, DestroyMarkedOwnerStopsTheTaskInTheSameFrame) {
    int alive = 0;
    int steps = 0;
    Engine engine;
    auto* owner = engine.CreateObject("go")->AddComponent<rt::Hook>();
    owner->StartTask(Forever(&alive, &steps));
    // The killer acts in its Update of frame 2, ahead of the point where NextFrame waits resume,
    // so the mark must already hold back that frame's step.
    engine.CreateObject("killer")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        if (engine.FrameCount() == 2) engine.Destroy(&owner->gameObject());
    };
    HeadlessDriver driver;
    driver.RunFrames(engine, 4);
    // One step in StartTask and one in frame 1; the resume due in frame 2 is dropped.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(alive, 0);
}

TEST(EngineTask, StoppingAndStates) {
    int alive = 0;
    int steps = 0;
    Engine engine;
    auto* owner = engine.CreateObject("go")->AddComponent<rt::Hook>();
    const TaskId a = owner->StartTask(Forever(&alive, &steps), "spin");
    // Shares its name with the task before it, so that stopping by id can be told apart from
    // stopping by name.
    const TaskId b = owner->StartTask(Forever(&alive, &steps), "spin");
    const TaskId c = owner->StartTask(Forever(&alive, &steps), "other");
    std::vector<std::string> log;
    const TaskId done = owner->StartTask(WaitThenLog(&log, NextFrame{}), "short");
    // The short task has no Alive guard, which is why four started tasks count as three.
    EXPECT_EQ(alive, 3);
    HeadlessDriver driver;
    driver.RunFrames(engine, 1);
    EXPECT_EQ(owner->GetTaskState(done), TaskState::Done);

    owner->StopTask(a);
    EXPECT_EQ(owner->GetTaskState(a), TaskState::Aborted);
    EXPECT_EQ(alive, 2) << "stopping frees the frame at once";
    owner->StopTasks("spin");
    EXPECT_EQ(owner->GetTaskState(b), TaskState::Aborted);
    EXPECT_EQ(owner->GetTaskState(c), TaskState::Running);
    owner->StopAllTasks();
    EXPECT_EQ(owner->GetTaskState(c), TaskState::Aborted);
    EXPECT_EQ(alive, 0);
    // The loops have taken three first steps and three more in frame 1, so this is 6 and must stay
    // there.
    const int stepsWhenStopped = steps;
    driver.RunFrames(engine, 2);
    EXPECT_EQ(steps, stepsWhenStopped);
    EXPECT_EQ(engine.TaskCount(), 0u);
    // Outcomes stay known after the table let go of the tasks.
    EXPECT_EQ(owner->GetTaskState(a), TaskState::Aborted);
    // This task ended before StopAllTasks was called, and stopping does not turn its Done into
    // Aborted.
    EXPECT_EQ(owner->GetTaskState(done), TaskState::Done);
    // An id of 0 stands for no task and reads as Aborted; StartTask hands it out below when there
    // is nothing to run.
    EXPECT_EQ(owner->GetTaskState(0), TaskState::Aborted);
    EXPECT_EQ(owner->StartTask(Task{}), 0u) << "an empty task is not started";
}

TEST(EngineTask, ThrowingTaskIsLoggedAndAborted) {
    Engine engine;
    auto* owner = engine.CreateObject("go")->AddComponent<rt::Hook>();
    int alive = 0;
    int steps = 0;
    Log::Capture capture;
    // The exception is caught within StartTask, which still returns an id under which the failure
    // can be looked up.
    const TaskId atOnce = owner->StartTask(Throws(true), "boom");
    EXPECT_TRUE(capture.Contains("Timed task boom failed: bad"));
    EXPECT_EQ(owner->GetTaskState(atOnce), TaskState::Aborted);
    const TaskId later = owner->StartTask(Throws(false), "later");
    // Started after the task that throws in frame 1, so its full count of 1 + 2 steps shows that
    // the failure costs the others no step.
    const TaskId healthy = owner->StartTask(Forever(&alive, &steps), "healthy");
    HeadlessDriver driver;
    driver.RunFrames(engine, 2);
    EXPECT_TRUE(capture.Contains("Timed task later failed: bad"));
    EXPECT_EQ(owner->GetTaskState(later), TaskState::Aborted);
    EXPECT_EQ(owner->GetTaskState(healthy), TaskState::Running);
    EXPECT_EQ(steps, 3);
}

// Tasks that start and stop tasks while the table is being walked.
struct Juggler : Component {
    std::vector<std::string>* log = nullptr;
    int* alive = nullptr;
    // Assigned from what StartTask returns, so it is still 0 during the first step; StopsItself
    // reads it only after its first wait.
    TaskId self = 0;

    Task Child(int i) {
        Alive guard(alive);
        co_await NextFrame{};
        log->push_back("child" + std::to_string(i));
    }
    Task StopsItself() {
        Alive guard(alive);
        log->push_back("stopper.first");
        co_await NextFrame{};
        for (int i = 0; i < 50; ++i) StartTask(Child(i)); // grows the table while it is walked
        // Stopping the running task does not cut its step short: the code goes on to the next
        // co_await, and the frame is freed after that.
        StopTask(self);
        log->push_back("stopper.rest of the step");
        co_await NextFrame{};
        log->push_back("stopper.never");
    }
    Task StopsItsParent() {
        log->push_back("inner.first");
        StopTasks("parent");
        // Makes the function a coroutine although it does not wait; it runs from start to end
        // inside the StartTask call in Parent.
        co_return;
    }
    Task Parent() {
        Alive guard(alive);
        StartTask(&Juggler::StopsItsParent, "inner");
        log->push_back("parent.after inner");
        co_await NextFrame{};
        log->push_back("parent.never");
    }
};

TEST(EngineTask, TasksStartingAndStoppingTasks) {
    std::vector<std::string> log;
    int alive = 0;
    Engine engine;
    auto* j = engine.CreateObject("juggler")->AddComponent<Juggler>();
    j->log = &log;
    j->alive = &alive;
    j->self = j->StartTask(&Juggler::StopsItself, "stopper");
    // The inner task stops its parent while the parent's own step is still on the stack.
    const TaskId parentId = j->StartTask(&Juggler::Parent, "parent");
    EXPECT_EQ(log, (std::vector<std::string>{"stopper.first", "inner.first", "parent.after inner"}));
    EXPECT_EQ(j->GetTaskState(parentId), TaskState::Aborted) << "stopped during its step, not done";
    // The one left is the stopper, which is waiting for frame 1.
    EXPECT_EQ(alive, 1) << "the parent's frame is freed once its step returned";

    HeadlessDriver driver;
    driver.RunFrames(engine, 1);
    EXPECT_EQ(j->GetTaskState(j->self), TaskState::Aborted);
    // The 50 children took their first step while the stopper ran and now wait for frame 2; the
    // stopper's own guard is already gone.
    EXPECT_EQ(alive, 50);
    driver.RunFrames(engine, 2);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(rt::CountOf(log, "stopper.rest of the step"), 1u);
    EXPECT_EQ(rt::CountOf(log, "stopper.never"), 0u);
    EXPECT_EQ(rt::CountOf(log, "parent.never"), 0u);
    EXPECT_EQ(rt::CountOf(log, "child49"), 1u);
    EXPECT_EQ(engine.TaskCount(), 0u);
}

// A task started outside a frame that destroys its own object: freed once the step returns.
TEST(EngineTask, TaskDestroyingItsOwnObjectOutsideAFrame) {
    int alive = 0;
    Engine engine;
    auto* watcher = engine.CreateObject("watcher")->AddComponent<rt::Hook>();
    auto* owner = engine.CreateObject("go")->AddComponent<rt::Hook>();
    Ref<GameObject> ref(&owner->gameObject());
    // The lambda captures nothing and gets its data as arguments, which are kept in the coroutine
    // frame. Captures would live in the temporary closure, which is gone once this statement ends.
    const TaskId id = owner->StartTask([](Engine& e, GameObject* self, int* count) -> Task {
        Alive guard(count);
        e.Destroy(self);
        EXPECT_EQ(self->name, "go") << "still readable for the rest of the step";
        co_await NextFrame{};
        ADD_FAILURE() << "resumed after its object was destroyed";
    }(engine, &owner->gameObject(), &alive));
    // Checked before any frame runs: the object is freed by the time StartTask returns.
    EXPECT_FALSE(ref);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(watcher->GetTaskState(id), TaskState::Aborted);
    HeadlessDriver driver;
    driver.RunFrames(engine, 2);
}

TEST(EngineTask, FinishedTasksDoNotPileUp) {
    std::vector<std::string> log;
    Engine engine;
    auto* owner = engine.CreateObject("go")->AddComponent<rt::Hook>();
    owner->onUpdate = [&](rt::Hook& h) {
        for (int i = 0; i < 20; ++i) h.StartTask(WaitThenLog(&log, WaitForSeconds{0.05f}));
    };
    HeadlessDriver driver;
    driver.RunFrames(engine, 300);
    // A wait of 0.05 s lasts three frames, so about 60 tasks are waiting at a time. The bound
    // leaves room for five frames' worth, far below the 6000 started in all.
    EXPECT_LE(engine.TaskCount(), 20u * 5);
    owner->onUpdate = nullptr;
    // Ten frames are more than the three that the last tasks still need.
    driver.RunFrames(engine, 10);
    EXPECT_EQ(engine.TaskCount(), 0u);
}

} // namespace
