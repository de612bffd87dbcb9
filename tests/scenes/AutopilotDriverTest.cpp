#include "scenes/AutopilotDriver.h"

#include "core/MainManager.h"
#include "track/Player.h"
#include "track/TrackModule.h"

#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

using namespace velkar;

namespace {

// A standing ball at (0, 2) facing +y, one straight module whose centre line runs up its own y
// axis, and the driver; the side the driver holds tells where it believes the road is.
struct DriverWorld {
    engine::Engine engine;
    engine::GameObject* module = nullptr;
    AutopilotDriver* driver = nullptr;

    DriverWorld() {
        MainManager::ResetClassState();
        engine.BeginBuild();
        module = Module({0.0f, 0.0f});
        engine::GameObject* ball = engine.CreateObject("Ball");
        ball->transform().localPosition = {0.0f, 2.0f, 0.0f};
        Player* player = ball->AddComponent<Player>();
        driver = engine.CreateObject("Autopilot")->AddComponent<AutopilotDriver>();
        engine.EndBuild();
        player->SetEnabled(true);
        MainManager::player = player;
    }
    ~DriverWorld() { MainManager::ResetClassState(); }

    engine::GameObject* Module(glm::vec2 at) {
        engine::GameObject* m = engine.CreateObject("Module");
        m->tag = "track";
        m->transform().localPosition = {at.x, at.y, 0.0f};
        m->AddComponent<TrackModule>()->CenterLine = {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.0f, 20.0f}};
        return m;
    }

    int HeldAfterFrame() {
        engine.Step(1.0f / 60.0f);
        return driver->Held();
    }
};

} // namespace

// The driver keeps each module's world centre line between frames; whatever moves the module
// (its own placement, a new parent, the parent's placement) or replaces it must show at once.
TEST(AutopilotDriver, FollowsTheRoadWhereverItsModulesMove) {
    DriverWorld w;
    engine::Transform& module = w.module->transform();
    EXPECT_EQ(w.HeldAfterFrame(), 0) << "on the line";

    glm::vec3 moved = module.localPosition;
    moved.x = 1.0f;
    module.localPosition = moved;
    EXPECT_EQ(w.HeldAfterFrame(), +1) << "the road moved to the right";

    engine::GameObject* holder = w.engine.CreateObject("Holder");
    holder->transform().localPosition = {-2.0f, 0.0f, 0.0f};
    module.SetParent(&holder->transform(), false);
    EXPECT_EQ(w.HeldAfterFrame(), -1) << "under a parent that puts it on the left";

    holder->transform().localPosition = glm::vec3(0.0f);
    EXPECT_EQ(w.HeldAfterFrame(), +1) << "the parent moved back";

    module.localRotation = engine::Rotation::AboutZ(180.0f);
    module.localPosition = {1.0f, 20.0f, 0.0f};
    EXPECT_EQ(w.HeldAfterFrame(), +1) << "turned to run down to the ball";

    w.engine.Destroy(w.module);
    engine::GameObject* replacement = w.Module({-1.0f, 0.0f});
    EXPECT_EQ(w.HeldAfterFrame(), -1) << "a new module in place of the old one";

    // Which modules count is asked every frame, though no object comes or goes.
    replacement->SetActive(false);
    EXPECT_EQ(w.HeldAfterFrame(), 0) << "no road while its only module is inactive";
    replacement->SetActive(true);
    EXPECT_EQ(w.HeldAfterFrame(), -1);
    replacement->tag = "Untagged";
    EXPECT_EQ(w.HeldAfterFrame(), 0) << "no longer tagged as road";
    replacement->tag = "track";
    EXPECT_EQ(w.HeldAfterFrame(), -1);

    // The same number of points written over the old ones, in the same storage.
    std::vector<glm::vec2>& line = replacement->GetComponent<TrackModule>()->CenterLine;
    const glm::vec2* storage = line.data();
    line = {{2.0f, 0.0f}, {2.0f, 10.0f}, {2.0f, 20.0f}};
    ASSERT_EQ(line.data(), storage);
    EXPECT_EQ(w.HeldAfterFrame(), +1) << "the module's centre line rewritten in place";
}

// The objects that carry a module are searched for again only when a module was made; when
// other objects come and go, or a module goes, the road still matches what is there.
TEST(AutopilotDriver, KeepsTrackOfModulesAmongObjectsThatComeAndGo) {
    DriverWorld w;
    w.Module({-3.0f, 0.0f});
    EXPECT_EQ(w.HeldAfterFrame(), 0) << "the module under the ball is the nearest";

    // An object made earlier counts once it is given a module.
    engine::GameObject* late = w.engine.CreateObject("Late");
    late->tag = "track";
    late->transform().localPosition = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(w.HeldAfterFrame(), 0);
    w.engine.Destroy(w.module);
    TrackModule* lateModule = late->AddComponent<TrackModule>();
    lateModule->CenterLine = {{0.0f, 0.0f}, {0.0f, 10.0f}, {0.0f, 20.0f}};
    EXPECT_EQ(w.HeldAfterFrame(), +1) << "the late module, to the right";

    // Its module goes on its own while an object without one comes: the far one is left.
    w.engine.Destroy(lateModule);
    w.engine.CreateObject("Spark");
    EXPECT_EQ(w.HeldAfterFrame(), -1);
    EXPECT_EQ(w.HeldAfterFrame(), -1);

    engine::GameObject* right = w.Module({2.0f, 0.0f});
    EXPECT_EQ(w.HeldAfterFrame(), +1);
    w.engine.Destroy(right);
    EXPECT_EQ(w.HeldAfterFrame(), -1) << "the right one gone again";
}
