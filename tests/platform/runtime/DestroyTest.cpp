/*
 * Checks when the engine frees objects and components and whom it tells. Something destroyed
 * inside a frame stays readable until the frame ends; outside a frame it is gone when Destroy
 * returns. Typically an rt::Hook destroys something in a chosen frame, the engine is stepped, and
 * the lines that rt::Recorder components wrote to a log are compared. Refs taken beforehand show
 * whether the objects are gone. The log is declared before the engine, because the engine's
 * teardown can still write to it.
 */
#include "RuntimeTestSupport.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace engine;
namespace rt = runtime_test;

namespace {

constexpr float kStep = 1.0f / 60;

// The first instance to wake takes the static pointer; a later one destroys its object and returns
// without taking it. OnDestroy clears the pointer only for its holder, so a duplicate that goes
// away does not unseat the survivor. The pointer outlives an engine, so each engine's teardown has
// to leave it null for the next user.
struct Singleton : Component {
    static inline Singleton* instance = nullptr;
    void Awake() override {
        if (instance && instance != this) {
            Destroy(&gameObject());
            return;
        }
        instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

TEST(EngineDestroy, ObjectStaysReadableUntilTheEndOfTheFrame) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* victim = engine.CreateObject("victim");
    victim->AddComponent<rt::Recorder>(&log, "victim");
    Ref<GameObject> victimRef(victim);
    // The transform and the component are never destroyed by name; their refs must empty because
    // their object goes.
    Ref<Transform> transformRef(&victim->transform());
    Ref<rt::Recorder> componentRef(victim->GetComponent<rt::Recorder>());
    bool readableInFrame = false;
    auto* killer = engine.CreateObject("killer")->AddComponent<rt::Hook>();
    killer->onUpdate = [&](rt::Hook&) {
        // The first Step lets everything start, so the second one logs only updates and the
        // teardown.
        if (engine.FrameCount() != 2) return;
        engine.Destroy(victimRef.get());
        readableInFrame = victimRef && victimRef->name == "victim" && victimRef->IsDestroyed();
        EXPECT_EQ(engine.Find("victim"), nullptr) << "finds skip what is being destroyed";
        log.push_back("destroyed");
    };
    // Made after the killer, so its Update comes after the Destroy and shows that the rest of the
    // frame still runs.
    engine.CreateObject("late")->AddComponent<rt::Recorder>(&log, "late");
    engine.Step(kStep);
    log.clear();

    engine.Step(kStep);
    EXPECT_TRUE(readableInFrame);
    // The victim updated before the killer ran; OnDisable and OnDestroy come after the frame.
    EXPECT_EQ(log, (std::vector<std::string>{"victim.Update", "destroyed", "late.Update", "late.LateUpdate",
                                             "victim.OnDisable", "victim.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(transformRef);
    EXPECT_FALSE(componentRef);
    // The killer and late remain.
    EXPECT_EQ(engine.ObjectCount(), 2u);
}

TEST(EngineDestroy, ChildrenGoWithTheirParent) {
    Engine engine;
    // LiveCount belongs to the class, not to this engine, so only the difference from this
    // starting value means anything.
    const std::size_t before = Object::LiveCount();
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = engine.CreateObject("child");
    GameObject* grandChild = engine.CreateObject("grandChild");
    child->transform().SetParent(&parent->transform());
    grandChild->transform().SetParent(&child->transform());
    GameObject* sibling = engine.CreateObject("sibling");
    Ref<GameObject> childRef(child), grandChildRef(grandChild);
    // No frame is running, so the child and the grandchild below it are freed before this call
    // returns and the refs can be checked at once.
    engine.Destroy(child);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandChildRef);
    // The parent stays alive and must have dropped its link to the freed child.
    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_EQ(engine.ObjectCount(), 2u);
    engine.Destroy(parent);
    engine.Destroy(sibling);
    EXPECT_EQ(Object::LiveCount(), before);
}

// Destroying from every place a component can run, in one frame: all freed once, nothing dangles.
TEST(EngineDestroy, DestroyFromUpdateOnDestroyTaskAndDelayedCall) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* a = engine.CreateObject("a");
    GameObject* b = engine.CreateObject("b");
    GameObject* c = engine.CreateObject("c");
    GameObject* d = engine.CreateObject("d");
    a->AddComponent<rt::Recorder>(&log, "a");
    b->AddComponent<rt::Recorder>(&log, "b");
    c->AddComponent<rt::Recorder>(&log, "c");
    d->AddComponent<rt::Recorder>(&log, "d");
    // Refs rather than raw pointers, since the lambdas below run at different times and an object
    // may be gone by then.
    Ref<GameObject> refs[] = {a, b, c, d};

    auto* hooks = engine.CreateObject("hooks")->AddComponent<rt::Hook>();
    auto* chain = a->AddComponent<rt::Hook>();
    chain->onDestroy = [&](rt::Hook&) {
        // Runs while a is being freed at the end of frame 2, so b joins a teardown already under
        // way and is still gone by the end of that frame.
        engine.Destroy(refs[1].get());
        engine.Destroy(refs[0].get()); // already on its way: no second OnDestroy
    };
    hooks->onUpdate = [&](rt::Hook& h) {
        if (engine.FrameCount() != 2) return;
        engine.Destroy(refs[0].get());
        // The object c is destroyed from a delayed call and d from a task that first waits a
        // frame, so both are checked only after two more frames.
        h.InvokeFunction("kill", [&] { engine.Destroy(refs[2].get()); }, 0.0f, -1.0f);
        // The engine and the ref are parameters, not captures: a coroutine keeps its parameters in
        // its own frame, while captures would die with this temporary lambda at the end of the
        // statement.
        h.StartTask([](Engine& e, Ref<GameObject> target) -> Task {
            co_await NextFrame{};
            e.Destroy(target.get());
            co_await NextFrame{};
        }(engine, refs[3]));
    };
    HeadlessDriver driver;
    driver.RunFrames(engine, 2);
    EXPECT_FALSE(refs[0]);
    EXPECT_FALSE(refs[1]);
    EXPECT_EQ(rt::CountOf(log, "a.OnDestroy"), 1u);
    EXPECT_EQ(rt::CountOf(log, "b.OnDestroy"), 1u);
    driver.RunFrames(engine, 2);
    for (const auto& ref : refs) EXPECT_FALSE(ref);
    EXPECT_EQ(rt::CountOf(log, "c.OnDestroy"), 1u);
    EXPECT_EQ(rt::CountOf(log, "d.OnDestroy"), 1u);
    // Only the hooks object is left.
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

// The usual singleton guard: the second copy destroys itself while the scene is being woken,
// outside any frame. The wake loop must not touch it afterwards.
TEST(EngineDestroy, SelfDestroyDuringCreationOutsideAFrame) {
    std::vector<std::string> log;
    {
        // The inner block ends the engine before the last check, so the surviving Singleton must
        // have cleared the static pointer during teardown.
        Engine engine;
        engine.RegisterScene(0, "Main", [&](Engine& e) {
            for (const char* name : {"first", "second"}) {
                GameObject* go = e.CreateObject(name);
                // The guard is added before the Recorder, so when the second object destroys
                // itself in Awake there is still a component behind it that the wake loop could
                // wrongly reach.
                go->AddComponent<Singleton>();
                go->AddComponent<rt::Recorder>(&log, name);
            }
        });
        engine.LoadScene(0);
        EXPECT_EQ(engine.ObjectCount(), 1u);
        EXPECT_NE(engine.Find("first"), nullptr);
        // The second object is gone before the enabling pass that follows all the Awakes.
        EXPECT_EQ(rt::CountOf(log, "second.OnEnable"), 0u);

        const Prefab copy{"copy", [](GameObject& root) { root.AddComponent<Singleton>(); }};
        EXPECT_EQ(engine.Instantiate(copy), nullptr) << "a template that destroyed itself returns null";
        // Outside a build group AddComponent wakes the component at once. The new guard finds the
        // one already on this object and destroys the object, taking both guards with it. The old
        // guard's OnDestroy clears the pointer, so the next guard to wake can claim it.
        EXPECT_EQ(engine.Find("first")->AddComponent<Singleton>(), nullptr);
        EXPECT_EQ(engine.ObjectCount(), 0u) << "the added guard destroyed its whole object";

        // The same through a hand-made build group.
        engine.BeginBuild();
        // Inside the group nothing wakes until EndBuild. Then "one" takes the free pointer and
        // "two" destroys itself, which leaves one object.
        engine.CreateObject("one")->AddComponent<Singleton>();
        engine.CreateObject("two")->AddComponent<Singleton>();
        engine.EndBuild();
        EXPECT_EQ(engine.ObjectCount(), 1u);
    }
    EXPECT_EQ(Singleton::instance, nullptr);
}

TEST(EngineDestroy, ChildAttachedToADyingObjectGoesToo) {
    Engine engine;
    GameObject* parent = engine.CreateObject("parent");
    GameObject* late = engine.CreateObject("late");
    Ref<GameObject> lateRef(late);
    auto* hook = engine.CreateObject("hook")->AddComponent<rt::Hook>();
    hook->onUpdate = [&](rt::Hook&) {
        if (engine.FrameCount() != 1) return;
        engine.Destroy(parent);
        // Nobody calls Destroy on late. Hanging under the parent when the frame ends is enough for
        // it to be freed.
        late->transform().SetParent(&parent->transform());
    };
    // A child made under an object from that object's OnDestroy cannot keep the freed parent.
    const Prefab spark{"spark", nullptr};
    Ref<GameObject> sparkRef;
    parent->AddComponent<rt::Hook>()->onDestroy = [&](rt::Hook& h) {
        // The spark is made under an object whose teardown has already begun, after its children
        // were gathered or not; either way it must not outlive that object.
        sparkRef = engine.Instantiate(spark, h.transform());
    };
    engine.Step(kStep);
    EXPECT_FALSE(lateRef);
    EXPECT_FALSE(sparkRef);
    // Only the hook is left: parent, late and spark have all gone in this one frame.
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(EngineDestroy, ComponentAloneLeavesItsObject) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* go = engine.CreateObject("go");
    auto* doomed = go->AddComponent<rt::Recorder>(&log, "doomed");
    go->AddComponent<rt::Recorder>(&log, "kept");
    // The raw pointer is useless once the component is freed, so the hook below goes through this
    // ref.
    Ref<rt::Recorder> doomedRef(doomed);
    engine.Step(kStep);
    log.clear();

    go->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        engine.Destroy(doomedRef.get());
        // The second call in the same frame must not lead to a second OnDestroy. The hook also
        // stays on the object, so the last step repeats both calls with an emptied ref, and they
        // must do nothing.
        engine.Destroy(doomedRef.get());
    };
    engine.Step(kStep);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(go->GetComponents<rt::Recorder>().size(), 1u);
    EXPECT_EQ(rt::CountOf(log, "doomed.OnDestroy"), 1u);
    log.clear();
    engine.Step(kStep);
    // The remaining Recorder gets no OnDisable or second Start when its neighbour goes.
    EXPECT_EQ(log, (std::vector<std::string>{"kept.Update", "kept.LateUpdate"}));
}

TEST(EngineDestroy, ComponentAndItsObjectInOneFrameNotifyOnce) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* go = engine.CreateObject("go");
    auto* r = go->AddComponent<rt::Recorder>(&log, "r");
    engine.CreateObject("hook")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        // The component is reached twice, once by itself and once through its object, and the two
        // requests must merge into one notice.
        engine.Destroy(r);
        engine.Destroy(go);
    };
    engine.Step(kStep);
    EXPECT_EQ(rt::CountOf(log, "r.OnDestroy"), 1u);
    EXPECT_EQ(engine.ObjectCount(), 1u);
}

TEST(EngineDestroy, FrameSystemsHearOfFreedObjectsWhileTheyAreAlive) {
    struct Watcher : FrameSystem {
        std::vector<std::string> freed;
        void OnObjectFreed(GameObject& o) override {
            // Reading the name proves that the object is still alive during the notice. The suffix
            // would appear if it still had components at that point.
            freed.push_back(o.name + (o.GetComponents<Component>().empty() ? "" : "+components"));
        }
        void OnComponentFreed(Component& c) override { freed.push_back("component of " + c.gameObject().name); }
    };
    // The engine is given only the watcher's address, so the watcher is declared first and
    // outlives it.
    Watcher watcher;
    Engine engine;
    engine.AddSystem(&watcher);
    GameObject* parent = engine.CreateObject("parent");
    parent->AddComponent<rt::Hook>();
    GameObject* child = engine.CreateObject("child");
    child->transform().SetParent(&parent->transform());
    GameObject* other = engine.CreateObject("other");
    // Outside a frame the component is freed here, while its object stays, which gives the first
    // line of the expected list.
    engine.Destroy(other->AddComponent<rt::Hook>());
    engine.Destroy(parent);
    // A component that goes with its object gets no notice of its own: the parent has a Hook, yet
    // there is no "component of parent". Nor is there a "+components", so the components are
    // already off the object when its notice comes. The parent is reported before its child.
    EXPECT_EQ(watcher.freed, (std::vector<std::string>{"component of other", "parent", "child"}));
    engine.RemoveSystem(&watcher);
}

// Objects freed together hear OnDisable and OnDestroy in the order they were made, whatever order
// they were destroyed in and however their trees were put together: here an older object hangs
// under a newer one, and a third is destroyed before both.
TEST(EngineDestroy, FreedTogetherTheyAreNotifiedInCreationOrder) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* older = engine.CreateObject("older");
    older->AddComponent<rt::Recorder>(&log, "older");
    engine.CreateObject("kept")->AddComponent<rt::Recorder>(&log, "kept");
    GameObject* parent = engine.CreateObject("parent");
    parent->AddComponent<rt::Recorder>(&log, "parent");
    GameObject* last = engine.CreateObject("last");
    last->AddComponent<rt::Recorder>(&log, "last");
    // Attached under the newer parent, so walking the tree from the top would reach parent before
    // older. The expected log has older first.
    older->transform().SetParent(&parent->transform());
    engine.CreateObject("hook")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        if (engine.FrameCount() != 2) return;
        engine.Destroy(last);
        engine.Destroy(parent);
    };
    engine.Step(kStep);
    log.clear();
    engine.Step(kStep);
    // The updates of this frame come earlier in the log, so the comparison starts at the first
    // teardown line.
    EXPECT_EQ(rt::From(log, "older.OnDisable"),
              (std::vector<std::string>{"older.OnDisable", "older.OnDestroy", "parent.OnDisable", "parent.OnDestroy",
                                        "last.OnDisable", "last.OnDestroy"}));
    // Stops the test here on a wrong count, as the indexing below would run past the end of the
    // list.
    ASSERT_EQ(engine.ObjectCount(), 2u);
    EXPECT_EQ(engine.Objects()[0]->name, "kept");
    EXPECT_EQ(engine.Objects()[1]->name, "hook");
}

// Freeing objects from the front, the middle, the back and in runs of the lists leaves every other
// object and component in place: they still update once each, in creation order, and the counts
// agree. "late" gets components after every other object was made, so its components do not sit
// together in the engine's update order.
TEST(EngineDestroy, FreeingLeavesTheOthersInOrder) {
    // Objects are created in this order, and the expected lists are built by walking it and
    // skipping the doomed names.
    const std::vector<std::string> names = {"a", "b", "late", "c", "d", "e", "f"};
    const std::vector<std::vector<std::string>> cases = {
        {"a"}, {"f"}, {"c"}, {"late"}, {"a", "b"}, {"d", "e", "f"}, {"a", "late", "e"}, {"b", "late", "c", "d"},
    };
    for (const auto& doomed : cases) {
        std::vector<std::string> log;
        // Collects what the engine logs during this case for the "out of place" check at the end.
        Log::Capture errors;
        Engine engine;
        std::map<std::string, GameObject*> objects;
        for (const auto& name : names) {
            objects[name] = engine.CreateObject(name);
            objects[name]->AddComponent<rt::Recorder>(&log, name);
        }
        objects["late"]->AddComponent<rt::Recorder>(&log, "late2");
        objects["late"]->AddComponent<rt::Recorder>(&log, "late3");
        // From inside a frame, so that they are all freed together at its end.
        engine.CreateObject("killer")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
            if (engine.FrameCount() != 2) return;
            // The raw pointers in the map are used only here, in frame 2, while their objects are
            // still alive.
            for (const auto& name : doomed) engine.Destroy(objects[name]);
        };
        engine.Step(kStep);
        // Taken after everything has started and before anything is freed: seven Recorders, the
        // two extra ones on "late" and the killer's Hook make 10.
        const std::size_t components = engine.ComponentCount();
        log.clear();
        engine.Step(kStep);
        // The second step still updated the doomed objects before freeing them, so its lines are
        // dropped and only the third step, with the survivors alone, is compared.
        log.clear();
        engine.Step(kStep);

        std::vector<std::string> expectedObjects, expectedUpdates;
        // For the case "a", "late", "e" this reaches 1 + 3 + 1 = 5, so 5 of the 10 components must
        // remain, and the expected updates are those of b, c, d and f.
        std::size_t freedComponents = 0;
        for (const auto& name : names) {
            if (std::find(doomed.begin(), doomed.end(), name) != doomed.end()) {
                freedComponents += name == "late" ? 3 : 1;
                continue;
            }
            expectedObjects.push_back(name);
            expectedUpdates.push_back(name + ".Update");
        }
        if (std::find(doomed.begin(), doomed.end(), "late") == doomed.end()) {
            // These two were added after the Recorder of "f", so they update after it, although
            // their object stands third in the object list.
            expectedUpdates.push_back("late2.Update");
            expectedUpdates.push_back("late3.Update");
        }
        // The killer was made last and its Hook writes nothing to the log, so it counts among the
        // objects but not among the updates.
        expectedObjects.push_back("killer");
        std::vector<std::string> objectNames, updates;
        for (const auto& o : engine.Objects()) objectNames.push_back(o->name);
        for (const auto& entry : log) {
            if (entry.ends_with(".Update")) updates.push_back(entry);
        }
        const std::string label = "freeing " + std::to_string(doomed.size()) + " starting with " + doomed.front();
        EXPECT_EQ(objectNames, expectedObjects) << label;
        EXPECT_EQ(updates, expectedUpdates) << label;
        EXPECT_EQ(engine.ComponentCount(), components - freedComponents) << label;
        EXPECT_FALSE(errors.ContainsPart("out of place")) << label << ": the lists had to be searched again";
    }
}

// What OnDestroy destroys while objects are being freed goes at the end of the same frame, after
// those, and an object made by that OnDestroy and destroyed at once goes with them.
TEST(EngineDestroy, DestroyedWhileFreeingGoesInTheSameFrame) {
    std::vector<std::string> log;
    Engine engine;
    const Prefab spark{"spark", [&](GameObject& root) { root.AddComponent<rt::Recorder>(&log, "spark"); }};
    GameObject* bystander = engine.CreateObject("bystander");
    bystander->AddComponent<rt::Recorder>(&log, "bystander");
    GameObject* first = engine.CreateObject("first");
    first->AddComponent<rt::Recorder>(&log, "first");
    first->AddComponent<rt::Hook>()->onDestroy = [&](rt::Hook&) {
        // The bystander is older than first, yet it goes after it: creation order holds within one
        // round of freeing, and what is destroyed during that round waits for the next.
        engine.Destroy(bystander);
        engine.Destroy(engine.Instantiate(spark));
    };
    engine.CreateObject("hook")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        if (engine.FrameCount() == 2) engine.Destroy(first);
    };
    engine.Step(kStep);
    log.clear();
    engine.Step(kStep);
    std::vector<std::string> destroys;
    for (const auto& entry : log) {
        // Disable lines and ordinary updates are left out, since only the order of the destroy
        // notices matters here.
        if (entry.ends_with(".OnDestroy")) destroys.push_back(entry);
    }
    EXPECT_EQ(destroys, (std::vector<std::string>{"first.OnDestroy", "bystander.OnDestroy", "spark.OnDestroy"}));
    ASSERT_EQ(engine.ObjectCount(), 1u);
    EXPECT_EQ(engine.Objects()[0]->name, "hook");
}

// The end of a frame that both frees objects and loads a scene: the marked kept object is freed
// once, the scene objects are freed once, and what OnDestroy makes while the scene unloads goes
// with the old scene.
TEST(EngineDestroy, SceneLoadWhileObjectsAreMarkedDestroyed) {
    std::vector<std::string> log;
    Engine engine;
    const Prefab debris{"debris", [&](GameObject& root) { root.AddComponent<rt::Recorder>(&log, "debris"); }};
    engine.RegisterScene(0, "First", [&](Engine& e) {
        GameObject* kept = e.CreateObject("kept");
        kept->AddComponent<rt::Recorder>(&log, "kept");
        // Kept would survive the scene change on its own, so the hook's Destroy is its only reason
        // to go.
        e.DontDestroyOnLoad(kept);
        GameObject* local = e.CreateObject("local");
        local->AddComponent<rt::Recorder>(&log, "local");
        // Fires while the frame's end is being worked through, so the debris belongs to the scene
        // that is about to unload and must not turn up in the second one.
        local->AddComponent<rt::Hook>()->onDestroy = [&](rt::Hook&) { e.Instantiate(debris); };
    });
    engine.RegisterScene(1, "Second", [&](Engine& e) {
        e.CreateObject("second")->AddComponent<rt::Recorder>(&log, "second");
    });
    engine.LoadScene(0);
    engine.Step(kStep);
    engine.CreateObject("trigger")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        engine.Destroy(engine.Find("kept"));
        engine.Destroy(engine.Find("local"));
        // Inside an Update this is only a request. Both marked objects and the load are dealt with
        // at the end of the frame, where freeing and unloading could each try to free local.
        engine.LoadScene(1);
    };
    log.clear();
    engine.Step(kStep);
    EXPECT_EQ(rt::CountOf(log, "kept.OnDestroy"), 1u);
    EXPECT_EQ(rt::CountOf(log, "local.OnDestroy"), 1u);
    EXPECT_EQ(rt::CountOf(log, "debris.OnDestroy"), 1u);
    // The trigger was never destroyed explicitly; it went because it belonged to the old scene.
    ASSERT_EQ(engine.ObjectCount(), 1u);
    EXPECT_EQ(engine.Objects()[0]->name, "second");
    EXPECT_EQ(engine.ActiveScene().name, "Second");
}

// LoadScene asked for from an OnDestroy outside a frame waits for the end of the next frame.
TEST(EngineDestroy, SceneLoadAskedDuringTeardownWaitsForTheNextFrame) {
    Engine engine;
    engine.RegisterScene(0, "First", [](Engine& e) { e.CreateObject("first"); });
    engine.RegisterScene(1, "Second", [](Engine& e) { e.CreateObject("second"); });
    // Outside a frame and outside any teardown the scene is loaded before this returns, in
    // contrast to the request from OnDestroy below.
    engine.LoadScene(0);
    GameObject* go = engine.CreateObject("go");
    go->AddComponent<rt::Hook>()->onDestroy = [&](rt::Hook&) { engine.LoadScene(1); };
    // OnDestroy runs inside this call, so the request is already made when the next line finds the
    // first scene still active.
    engine.Destroy(go);
    EXPECT_EQ(engine.ActiveScene().name, "First");
    engine.Step(kStep);
    EXPECT_EQ(engine.ActiveScene().name, "Second");
    EXPECT_NE(engine.Find("second"), nullptr);
    EXPECT_EQ(engine.Find("first"), nullptr);
}

} // namespace
