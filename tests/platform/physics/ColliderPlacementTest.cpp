#include "PhysicsScene.h"

#include "platform/log/Log.h"
#include "platform/runtime/Transform.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace engine;
using physicstest::LogOf;
using physicstest::PhysicsScene;

namespace {
// A small motionless probe: it touches a shape only if placed inside it.
GameObject* Probe(PhysicsScene& scene, glm::vec2 at) { return scene.Ball(at, {0, 0}, 0.05f); }
} // namespace

// A trigger on a child of a placed, turned, scaled or mirrored module sits where the full world
// transform puts it, offset included; not where a plain 2D angle would.
TEST(ColliderPlacement, ChildShapesFollowTheWholeWorldTransform) {
    struct Case {
        const char* name;
        glm::quat rotation;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {"plain", {1, 0, 0, 0}, {1, 1, 1}},
        {"quarter turn", Rotation::AboutZ(90.0f), {1, 1, 1}},
        {"mirrored about y", Rotation::HalfTurnY(), {1, 1, 1}},
        {"mirrored about x", Rotation::HalfTurnX(), {1, 1, 1}},
        {"mirrored and turned", Rotation::HalfTurnY() * Rotation::AboutZ(90.0f), {1, 1, 1}},
        {"scaled", {1, 0, 0, 0}, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene scene;
        GameObject* module = scene.engine.CreateObject("Module");
        module->transform().localPosition = {10.0f, 5.0f, 0.0f};
        module->transform().localRotation = c.rotation;
        module->transform().localScale = c.scale;
        GameObject* box = scene.Box({2.0f, 1.0f}, {0.4f, 0.4f}, "Gem", true);
        box->transform().SetParent(&module->transform(), false);
        box->GetComponent<BoxCollider2D>()->offset = {0.5f, 0.0f};
        box->GetComponent<BoxCollider2D>()->Refresh();

        const glm::vec2 expected{module->transform().TransformPoint({2.5f, 1.0f, 0.0f})};
        const glm::vec2 flat = glm::vec2(10.0f, 5.0f) + glm::vec2(Rotation::AboutZ(Rotation::ZAngle(c.rotation)) *
                                                                  glm::vec3(2.5f * c.scale.x, 1.0f * c.scale.y, 0.0f));
        GameObject* inside = Probe(scene, expected);
        GameObject* naive = glm::distance(flat, expected) > 1.0f ? Probe(scene, flat) : nullptr;
        scene.Run(1);
        EXPECT_EQ(LogOf(inside).Count("Gem"), 1);
        if (naive) {
            EXPECT_EQ(LogOf(naive).Count("Gem"), 0);
        }
    }
}

// A gate half grows from almost nothing by its local x scale; a static collider follows, and the
// touch begins when its far end reaches the probe.
TEST(ColliderPlacement, StaticColliderFollowsScaleChanges) {
    PhysicsScene scene;
    GameObject* gate = scene.engine.CreateObject("Gate");
    gate->transform().localPosition = {0.0f, 3.0f, 0.0f};
    gate->transform().localRotation = Rotation::HalfTurnY(); // a mirrored module: it grows towards -x
    GameObject* half = scene.Box({0.0f, 0.0f}, {2.0f, 0.2f}, "track", false);
    half->transform().SetParent(&gate->transform(), false);
    half->transform().localScale = {0.0f, 1.0f, 1.0f}; // no width at all: still a sliver, no failure
    auto* box = half->GetComponent<BoxCollider2D>();
    box->offset = {1.0f, 0.0f};
    box->Refresh();
    GameObject* probe = Probe(scene, {-1.5f, 3.0f});
    float scale = 0.01f;
    float touchedAt = -1.0f;
    for (int frame = 0; frame < 120 && scale < 1.938f; ++frame) {
        scale += 2.0f / 60.0f;
        half->transform().localScale = {scale, 1.0f, 1.0f};
        scene.Run(1);
        if (touchedAt < 0.0f && LogOf(probe).Count("track") > 0) touchedAt = scale;
    }
    // Far end at 2 * scale must pass 1.5 - 0.05 minus Box2D's skin of 0.01.
    EXPECT_GT(touchedAt, 0.7f);
    EXPECT_LT(touchedAt, 0.73f + 2.0f / 60.0f);
    EXPECT_EQ(LogOf(probe).Count("track"), 1);
}

TEST(ColliderPlacement, BadShapesAreLoggedAndCollideWithNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<GameObject*(PhysicsScene&)> make;
        const char* logPart;
    };
    const Case cases[] = {
        {"one point", [](PhysicsScene& s) { return s.Chain({{0, 0}}); }, "needs at least two distinct points"},
        {"repeated point", [](PhysicsScene& s) { return s.Chain({{0, 0}, {0, 0.001f}, {0, 0}}); },
         "needs at least two distinct points"},
        {"no radius",
         [](PhysicsScene& s) {
             GameObject* g = s.Gem({0, 0});
             g->GetComponent<CircleCollider2D>()->radius = 0.0f;
             g->GetComponent<CircleCollider2D>()->Refresh();
             return g;
         },
         "has no radius"},
        {"empty box", [](PhysicsScene& s) { return s.Box({0, 0}, {0, 0}, "track", false); }, "has no area"},
        {"not a number", [nan](PhysicsScene& s) { return s.Box({nan, 0}, {1, 1}, "track", false); },
         "is not at a finite place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture capture;
        PhysicsScene scene;
        c.make(scene);
        GameObject* ball = scene.Ball({-1.0f, 0.0f}, {0.1f, 0.0f});
        scene.Run(20);
        EXPECT_TRUE(capture.ContainsPart(c.logPart));
        EXPECT_TRUE(capture.ContainsPart("collides with nothing"));
        EXPECT_TRUE(LogOf(ball).contacts.empty());
    }
}

// The world adopts colliders enabled before it existed, lets go of freed objects' bodies, and
// may be destroyed before its engine.
TEST(ColliderPlacement, WorldLifecycle) {
    Engine engine;
    engine.CreateObject("Early")->AddComponent<CircleCollider2D>();
    GameObject* inactive = engine.CreateObject("Inactive");
    inactive->SetActive(false);
    inactive->AddComponent<CircleCollider2D>();
    auto physics = std::make_unique<PhysicsWorld>(engine);
    EXPECT_EQ(PhysicsWorld::Current(), physics.get());
    EXPECT_EQ(physics->BodyCount(), 1);
    inactive->SetActive(true);
    EXPECT_EQ(physics->BodyCount(), 2);
    engine.Step(1.0f / 60.0f);
    Destroy(inactive);
    EXPECT_EQ(physics->BodyCount(), 1);

    Collider2D* early = engine.Find("Early")->GetComponent<Collider2D>();
    physics.reset();
    EXPECT_FALSE(early->InWorld());
    EXPECT_EQ(PhysicsWorld::Current(), nullptr);
    engine.Step(1.0f / 60.0f);
    early->SetEnabled(false);
    early->SetEnabled(true);
    EXPECT_FALSE(early->InWorld());
}

// Adding or removing the Rigidbody2D turns an object's colliders between moving and static:
// static ones never meet other static ones.
TEST(ColliderPlacement, RigidbodyMakesCollidersMove) {
    PhysicsScene scene;
    GameObject* gem = scene.Gem({0.0f, 0.0f});
    GameObject* ball = scene.Ball({0.0f, 0.0f});
    auto* body = ball->GetComponent<Rigidbody2D>();
    body->SetEnabled(false);
    scene.Run(2);
    EXPECT_TRUE(LogOf(ball).contacts.empty());
    body->SetEnabled(true);
    scene.Run(1);
    EXPECT_EQ(LogOf(ball).Count("Gem"), 1);
    EXPECT_EQ(LogOf(gem).Count("Player"), 1);
}

// Static colliders leaving the world in any order (disabled, or their object freed) leave the
// rest following their own transforms: each still moves with its own object afterwards.
TEST(ColliderPlacement, StaticsKeepFollowingTheirOwnTransformsAsOthersLeave) {
    PhysicsScene scene;
    GameObject* a = scene.Box({-20.0f, 0.0f}, {0.5f, 0.5f}, "A", true);
    GameObject* b = scene.Box({-10.0f, 0.0f}, {0.5f, 0.5f}, "B", true);
    GameObject* c = scene.Box({10.0f, 0.0f}, {0.5f, 0.5f}, "C", true);
    GameObject* d = scene.Box({20.0f, 0.0f}, {0.5f, 0.5f}, "D", true);
    GameObject* probeC = Probe(scene, {0.0f, 5.0f});
    GameObject* probeB = Probe(scene, {0.0f, -5.0f});
    scene.Run(1);

    a->GetComponent<BoxCollider2D>()->SetEnabled(false); // the last static takes its place
    Destroy(d);
    scene.Run(1);
    c->transform().localPosition = {0.0f, 5.0f, 0.0f};
    b->transform().localPosition = {0.0f, -5.0f, 0.0f};
    scene.Run(1);
    EXPECT_EQ(LogOf(probeC).Count("C"), 1);
    EXPECT_EQ(LogOf(probeB).Count("B"), 1);
    EXPECT_EQ(LogOf(probeC).Count("A") + LogOf(probeB).Count("A"), 0);
}

// A static collider left alone for many frames still follows a later move, whichever way it comes:
// its own, its parent's, a new parent's, or one made after it left the world and came back. Each
// ends with the box at (10, 5), over the probe.
TEST(ColliderPlacement, QuietStaticsFollowALaterMove) {
    struct Case {
        const char* what;
        void (*move)(GameObject& holder, GameObject& box);
    };
    const Case cases[] = {
        {"its own", [](GameObject&, GameObject& box) { box.transform().localPosition = {0.0f, 5.0f, 0.0f}; }},
        {"its parent's", [](GameObject& holder, GameObject&) { holder.transform().localPosition = {10.0f, 5.0f, 0.0f}; }},
        {"a new parent's", [](GameObject& holder, GameObject& box) {
             box.transform().SetParent(nullptr, true);
             holder.transform().localPosition = {0.0f, 5.0f, 0.0f};
             box.transform().SetParent(&holder.transform(), true);
             holder.transform().localPosition = {0.0f, 10.0f, 0.0f};
         }},
        {"after leaving and coming back", [](GameObject& holder, GameObject& box) {
             auto* collider = box.GetComponent<BoxCollider2D>();
             collider->SetEnabled(false);
             collider->SetEnabled(true);
             holder.transform().localPosition = {10.0f, 5.0f, 0.0f};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene scene;
        GameObject* holder = scene.engine.CreateObject("Holder");
        holder->transform().localPosition = {10.0f, 0.0f, 0.0f};
        GameObject* box = scene.Box({0.0f, 0.0f}, {0.5f, 0.5f}, "Gem", true);
        box->transform().SetParent(&holder->transform(), false);
        GameObject* probe = Probe(scene, {10.0f, 5.0f});
        scene.Run(30);
        EXPECT_EQ(LogOf(probe).Count("Gem"), 0);
        c.move(*holder, *box);
        scene.Run(1);
        EXPECT_EQ(glm::vec2(box->transform().position()), glm::vec2(10.0f, 5.0f));
        EXPECT_EQ(LogOf(probe).Count("Gem"), 1);
    }
}
