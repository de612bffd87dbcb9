/*
 * Exercises object lookup, prefab placement and scene switching on a live engine. Objects come
 * from direct creation, a prefab's build function or a registered scene function; the tests then
 * step frames and examine searches, transforms and a log of lifecycle calls. Hooks make some
 * requests from inside a frame, so their results are checked either within the hook or once the
 * step has returned.
 */
#include "RuntimeTestSupport.h"

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace engine;
namespace rt = runtime_test;

namespace {

constexpr float kStep = 1.0f / 60;

// Keeps the order of the search results, so the comparisons below check order as well as
// membership.
std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (const GameObject* o : objects) names.push_back(o->name);
    return names;
}

TEST(EngineScene, FindByNameAndTagWithAndWithoutInactive) {
    Engine engine;
    auto make = [&](const char* name, const char* tag) {
        GameObject* go = engine.CreateObject(name);
        go->tag = tag;
        return go;
    };
    make("active", "track");
    make("hidden", "track")->SetActive(false);
    GameObject* hiddenParent = make("hiddenParent", "Untagged");
    hiddenParent->SetActive(false);
    // This object is never switched off itself; its inactive parent alone must hide it from the
    // default searches.
    make("underHidden", "track")->transform().SetParent(&hiddenParent->transform());
    make("player", "Player");
    GameObject* dying = make("dying", "track");
    // Destroying from inside an update checks that the object leaves the search results at once,
    // before the frame has ended, even when inactive objects are included.
    engine.CreateObject("hook")->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        engine.Destroy(dying);
        EXPECT_EQ(Names(engine.FindGameObjectsWithTag("track", true)),
                  (std::vector<std::string>{"active", "hidden", "underHidden"}));
    };
    engine.Step(kStep);

    EXPECT_EQ(Names(engine.FindGameObjectsWithTag("track")), (std::vector<std::string>{"active"}));
    EXPECT_EQ(Names(engine.FindGameObjectsWithTag("track", true)),
              (std::vector<std::string>{"active", "hidden", "underHidden"}));
    EXPECT_TRUE(engine.FindGameObjectsWithTag("missing", true).empty());

    struct Case {
        const char* name;
        bool includeInactive;
        bool found;
    };
    // The "dying" row asks for inactive objects too, which shows that a destroyed object is gone
    // rather than merely inactive.
    for (const Case& c : {Case{"active", false, true}, Case{"hidden", false, false}, Case{"hidden", true, true},
                          Case{"underHidden", false, false}, Case{"underHidden", true, true},
                          Case{"dying", true, false}, Case{"nobody", true, false}}) {
        GameObject* found = engine.Find(c.name, c.includeInactive);
        EXPECT_EQ(found != nullptr, c.found) << c.name << " includeInactive=" << c.includeInactive;
        // The expectation above does not stop the test on failure, so a null result must not be
        // dereferenced here.
        if (found) {
            EXPECT_EQ(found->name, c.name);
        }
    }
    EXPECT_EQ(engine.FindWithTag("Player")->name, "player");
    EXPECT_EQ(engine.FindWithTag("track")->name, "active");
    EXPECT_EQ(engine.FindWithTag("missing"), nullptr);
    engine.Find("active")->SetActive(false);
    EXPECT_EQ(engine.FindWithTag("track"), nullptr);
    // Three inactive objects now carry the tag, and the first one created is returned.
    EXPECT_EQ(engine.FindWithTag("track", true)->name, "active");
}

// A template whose root has its own placement and a child one unit above it.
Prefab Module() {
    return {"module", [](GameObject& root) {
                root.transform().localPosition = {1.0f, 2.0f, 0.0f};
                root.transform().localRotation = Rotation::AboutZ(90.0f);
                GameObject* child = root.engine().CreateObject("marker");
                child->transform().SetParent(&root.transform(), false);
                // This offset is relative to the root, so turning or moving the root carries the
                // marker along.
                child->transform().localPosition = {0.0f, 1.0f, 0.0f};
            }};
}

TEST(EngineScene, InstantiatePlacements) {
    Engine engine;
    const Prefab module = Module();

    GameObject* plain = engine.Instantiate(module);
    EXPECT_EQ(plain->transform().position(), glm::vec3(1, 2, 0)) << "the template's own placement";
    // A 90 degree turn about z takes the offset (0, 1, 0) to (-1, 0, 0), and (1, 2, 0) + (-1, 0,
    // 0) = (0, 2, 0). The comparison is exact, so quarter turns must leave no rounding residue.
    EXPECT_EQ(plain->transform().Find("marker")->position(), glm::vec3(0, 2, 0));

    // The given placement replaces the template root's own instead of adding to it. A half turn
    // flips the marker's offset to (0, -1, 0), which puts it at (10, 19, 0).
    GameObject* placed = engine.Instantiate(module, {10.0f, 20.0f, 0.0f}, Rotation::AboutZ(180.0f));
    EXPECT_EQ(placed->transform().position(), glm::vec3(10, 20, 0));
    EXPECT_EQ(placed->transform().rotation(), Rotation::AboutZ(180.0f));
    EXPECT_EQ(placed->transform().Find("marker")->position(), glm::vec3(10, 19, 0));

    GameObject* holder = engine.CreateObject("holder");
    holder->transform().localPosition = {100.0f, 0.0f, 0.0f};
    // A half turn about x negates y and z, so a child at local (1, 2, 0) lands at (100, 0, 0) +
    // (1, -2, 0) = (101, -2, 0).
    holder->transform().localRotation = Rotation::HalfTurnX();
    GameObject* child = engine.Instantiate(module, holder->transform());
    EXPECT_EQ(child->transform().parent(), &holder->transform());
    EXPECT_EQ(child->transform().localPosition, glm::vec3(1, 2, 0)) << "local placement kept";
    EXPECT_EQ(child->transform().position(), glm::vec3(101, -2, 0));
    // Rotated 90 then mirrored about x: the marker above the root ends up to its right.
    EXPECT_EQ(child->transform().Find("marker")->position(), glm::vec3(100, -2, 0));

    // With both a placement and a parent, the placement is in world space: the holder's offset of
    // 100 does not shift it, and its half turn does not tip the up vector over.
    GameObject* placedChild = engine.Instantiate(module, {5.0f, 5.0f, 0.0f}, Rotation::AboutZ(0.0f), holder->transform());
    EXPECT_EQ(placedChild->transform().parent(), &holder->transform());
    EXPECT_EQ(placedChild->transform().position(), glm::vec3(5, 5, 0));
    EXPECT_EQ(placedChild->transform().up(), glm::vec3(0, 1, 0));
}

TEST(EngineScene, KeptObjectsSurviveSceneLoads) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* kept = nullptr;
    engine.RegisterScene(0, "Boot", [&](Engine& e) {
        kept = e.CreateObject("startup");
        kept->AddComponent<rt::Recorder>(&log, "startup");
        GameObject* keptChild = e.CreateObject("startupChild");
        keptChild->transform().SetParent(&kept->transform());
        e.DontDestroyOnLoad(keptChild); // the whole tree goes, from its root
        e.CreateObject("splash")->AddComponent<rt::Recorder>(&log, "splash");
    });
    engine.RegisterScene(1, "Main", [&](Engine& e) {
        e.CreateObject("central")->AddComponent<rt::Recorder>(&log, "central");
    });
    engine.LoadScene(0);
    EXPECT_EQ(engine.ActiveScene().buildIndex, 0);
    engine.Step(kStep);
    // A Ref tests false once its object is destroyed, so it can be checked after the load, when a
    // raw pointer to the splash object would dangle.
    Ref<GameObject> splash(engine.Find("splash"));
    // Made under the kept object after it was kept: it belongs with its parent.
    Ref<GameObject> lateChild(engine.Instantiate(Prefab{"lateChild", nullptr}, kept->transform()));

    kept->AddComponent<rt::Hook>()->onUpdate = [&](rt::Hook&) {
        // The first step left the count at 1, so this fires in the second step only. Without the
        // condition the third step would load the scene again and replace "central".
        if (engine.FrameCount() == 2) engine.LoadScene(1);
    };
    log.clear();
    engine.Step(kStep);
    EXPECT_EQ(engine.ActiveScene().buildIndex, 1);
    EXPECT_EQ(engine.ActiveScene().name, "Main");
    EXPECT_FALSE(splash);
    EXPECT_TRUE(lateChild);
    EXPECT_NE(engine.Find("startupChild"), nullptr);
    // The old scene is torn down before the new one wakes. No startup.LateUpdate follows these
    // entries, so the load comes after the frame's updates, and central.Start has to wait for the
    // next step.
    EXPECT_EQ(rt::From(log, "splash.OnDisable"),
              (std::vector<std::string>{"splash.OnDisable", "splash.OnDestroy", "central.Awake", "central.OnEnable"}));
    log.clear();
    engine.Step(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"central.Start", "startup.Update", "central.Update",
                                             "startup.LateUpdate", "central.LateUpdate"}))
        << "the kept component is neither woken nor started again";

    // The capture must exist before the failing load to catch its message. A failed load leaves
    // the current scene active.
    Log::Capture capture;
    engine.LoadScene(7);
    EXPECT_TRUE(capture.Contains("Scene with build index 7 is not registered"));
    EXPECT_EQ(engine.ActiveScene().buildIndex, 1);
}

TEST(EngineScene, ObjectsMadeOutsideAnySceneLoadBelongToTheLoadedScene) {
    Engine engine;
    // The scene function creates nothing, so only the load itself can account for what happens to
    // the early object.
    engine.RegisterScene(0, "Main", [](Engine&) {});
    GameObject* early = engine.CreateObject("early");
    Ref<GameObject> earlyRef(early);
    engine.LoadScene(0);
    EXPECT_FALSE(earlyRef) << "replaced with the scene that was loaded before";
    EXPECT_EQ(engine.CreateObject("later")->scene(), &engine.ActiveScene());
}

} // namespace
