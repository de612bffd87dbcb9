#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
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
    engine.LoadScene(0);
    engine.Step(1.0f / 60);
    std::vector<std::string> expected{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable",
                                      "a.Start", "b.Start", "a.Update", "b.Update"};
    EXPECT_EQ(log, expected);
}
