/*
 * Checks how BuildWorld turns an engine's objects into the world items of a DrawList: which
 * sprites and particle pieces get in, in what order, and with what matrix, colour and depth.
 * Several tests build, change something and build again into the same list, because the builder
 * keeps results between builds and a stale one shows up on a later build. Expected placements are
 * worked out by hand or taken from DrawListBuilder::WorldMatrix for the same transform.
 */
#include "platform/render/Camera.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/ParticleSprites.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;
using engine::DrawListBuilder::BuildWorld;

namespace {

// One engine, mesh and list serve a whole test, so later builds meet what earlier ones left
// behind. GoogleTest makes a new fixture for each test.
class DrawListBuilderTest : public ::testing::Test {
protected:
    GameObject* Sprite(const std::string& name, glm::vec4 color, MaterialRef material = nullptr) {
        GameObject* object = engine.CreateObject(name);
        auto* sprite = object->AddComponent<SpriteRenderer>();
        sprite->mesh = square;
        sprite->color = color;
        sprite->material = std::move(material);
        return object;
    }

    Engine engine;
    MeshRef square = Shapes::Share(Shapes::Rect(1.0f, 1.0f));
    DrawList list;
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

// Six sprites go in and two come out: an inactive object, a disabled component, a missing mesh and
// an inactive parent each keep one out. The tint is a product per channel, alpha included: (1,
// 0.5, 1, 1) times (0.5, 1, 0.25, 0.5) gives (0.5, 0.5, 0.25, 0.5).
TEST_F(DrawListBuilderTest, ColourIsSpriteTimesMaterialAndOnlyDrawableSpritesCount) {
    auto track = std::make_shared<Material>(Material{"track", {0.5f, 1.0f, 0.25f, 0.5f}});
    Sprite("plain", {0.2f, 0.4f, 0.6f, 1.0f});
    Sprite("tinted", {1.0f, 0.5f, 1.0f, 1.0f}, track);
    Sprite("hidden", glm::vec4(1.0f))->SetActive(false);
    Sprite("disabled", glm::vec4(1.0f))->GetComponent<SpriteRenderer>()->SetEnabled(false);
    Sprite("meshless", glm::vec4(1.0f))->GetComponent<SpriteRenderer>()->mesh = nullptr;
    GameObject* parent = engine.CreateObject("inactive parent");
    Sprite("child of inactive", glm::vec4(1.0f))->transform().SetParent(&parent->transform());
    parent->SetActive(false);

    BuildWorld(engine, list);

    ASSERT_EQ(list.world.size(), 2u);
    EXPECT_EQ(list.world[0].color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(list.world[1].color, glm::vec4(0.5f, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(list.world[0].mesh, square.get());

    // The material is shared: changing it recolours on the next build.
    track->color = glm::vec4(1.0f);
    BuildWorld(engine, list);
    EXPECT_EQ(list.world[1].color, glm::vec4(1.0f, 0.5f, 1.0f, 1.0f));
}

// The parent scales, then turns, then shifts. The child's origin (1, 0, 3) doubles to (2, 0, 6),
// turns to (0, 2, 6) and lands at (10, 2, 7); the item's depth is that world z.
TEST_F(DrawListBuilderTest, ModelMatrixCarriesParentsRotationAndScale) {
    GameObject* parent = engine.CreateObject("module");
    parent->transform().localPosition = {10.0f, 0.0f, 1.0f};
    parent->transform().localRotation = Rotation::AboutZ(90.0f);
    parent->transform().localScale = {2.0f, 2.0f, 2.0f};
    GameObject* child = Sprite("gem", glm::vec4(1.0f));
    // With false the child keeps its local values and so takes on the parent's turn and scale; the
    // y of 3 expected below needs a local scale of 1.
    child->transform().SetParent(&parent->transform(), false);
    child->transform().localPosition = {1.0f, 0.0f, 3.0f};
    child->GetComponent<SpriteRenderer>()->sortingOrder = 4;

    BuildWorld(engine, list);

    ASSERT_EQ(list.world.size(), 1u);
    const WorldItem& item = list.world[0];
    // Mesh point (0.5, 0) sits at child-local x 1.5, doubled and turned a quarter by the parent.
    ExpectNear(glm::vec3(item.model * glm::vec4(0.5f, 0.0f, 0.0f, 1.0f)), {10.0f, 3.0f, 7.0f});
    ExpectNear(glm::vec3(item.model * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)), child->transform().position());
    EXPECT_FLOAT_EQ(item.depth, 7.0f);
    EXPECT_EQ(item.sortingOrder, 4);
}

// The disabled camera is passed over although it was created first, and the view comes from the
// other camera's world placement, not its local one.
TEST_F(DrawListBuilderTest, FirstEnabledCameraGivesClearColourAndView) {
    Sprite("road", glm::vec4(1.0f));
    BuildWorld(engine, list);
    EXPECT_EQ(list.clearColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << "no camera: black";

    auto* off = engine.CreateObject("off camera")->AddComponent<Camera>();
    off->backgroundColor = {1.0f, 0.0f, 0.0f, 1.0f};
    off->SetEnabled(false);
    GameObject* holder = engine.CreateObject("camera holder");
    holder->transform().localPosition = {3.0f, 4.0f, 0.0f};
    holder->transform().localRotation = Rotation::AboutZ(90.0f);
    GameObject* cameraObject = engine.CreateObject("main camera");
    // Local (0, 0, -10) becomes (3, 4, -10): a turn about z leaves a point on the z axis in place,
    // and the holder's position is added.
    cameraObject->transform().SetParent(&holder->transform(), false);
    cameraObject->transform().localPosition = {0.0f, 0.0f, -10.0f};
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->backgroundColor = {0.1f, 0.6f, 0.3f, 1.0f};
    camera->verticalFovDegrees = 45.0f;

    EXPECT_EQ(Camera::Main(), camera);
    BuildWorld(engine, list);
    EXPECT_EQ(list.clearColor, camera->backgroundColor);
    ExpectNear(list.camera.position, {3.0f, 4.0f, -10.0f});
    ExpectNear(list.camera.rotation * glm::vec3(0, 1, 0), {-1.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(list.camera.verticalFovDegrees, 45.0f);
}

// The first build may grow the vector; later ones must fill the same memory, checked by address
// and capacity. The screen item put in by hand shows that a build refills world and leaves screen
// alone.
TEST_F(DrawListBuilderTest, RebuildingReusesStorageAndKeepsScreenItems) {
    for (int i = 0; i < 40; ++i) Sprite("piece", glm::vec4(1.0f));
    list.screen.push_back(ScreenItem{});
    BuildWorld(engine, list);
    const WorldItem* storage = list.world.data();
    const std::size_t capacity = list.world.capacity();
    for (int frame = 0; frame < 5; ++frame) BuildWorld(engine, list);
    EXPECT_EQ(list.world.size(), 40u);
    EXPECT_EQ(list.world.data(), storage);
    EXPECT_EQ(list.world.capacity(), capacity);
    EXPECT_EQ(list.screen.size(), 1u);
}

// Siblings share their parents' matrices within one build; between builds every move, turn and
// new parent shows, and each model is exactly what WorldMatrix gives for the transform.
TEST_F(DrawListBuilderTest, SharedParentsFollowMovesAndNewParentsBetweenBuilds) {
    GameObject* root = engine.CreateObject("root");
    GameObject* module = engine.CreateObject("module");
    module->transform().SetParent(&root->transform(), false);
    GameObject* other = engine.CreateObject("other module");
    other->transform().localPosition = {-4.0f, 2.0f, 0.0f};
    std::vector<GameObject*> pieces;
    // The pieces are drawn in the order of their creation, so an index into pieces also fits
    // list.world.
    for (int i = 0; i < 3; ++i) {
        GameObject* piece = Sprite("piece", glm::vec4(1.0f));
        piece->transform().SetParent(&module->transform(), false);
        piece->transform().localPosition = {static_cast<float>(i), 0.5f, 0.0f};
        pieces.push_back(piece);
    }
    // Rebuilds and compares without tolerance, so sharing a parent's matrix must not change even
    // the rounding. The label tells the stages apart in failure messages.
    auto expectExact = [&](const char* when) {
        SCOPED_TRACE(when);
        BuildWorld(engine, list);
        ASSERT_EQ(list.world.size(), pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(list.world[i].model, DrawListBuilder::WorldMatrix(pieces[i]->transform()));
        }
    };
    root->transform().localPosition = {1.0f, 2.0f, 3.0f};
    module->transform().localRotation = Rotation::AboutZ(30.0f);
    expectExact("first build");
    const glm::mat4 before = list.world[0].model;

    // Neither module nor the pieces are touched here, yet their matrices must follow the root two
    // levels up.
    root->transform().localPosition = {5.0f, -1.0f, 3.0f};
    root->transform().localScale = {2.0f, 2.0f, 1.0f};
    expectExact("after the grandparent moved and grew");
    EXPECT_NE(list.world[0].model, before);

    // The piece keeps its local (1, 0.5, 0), and its new parent at (-4, 2, 0) has no turn or
    // scale, so it must land at (-3, 2.5, 0).
    pieces[1]->transform().SetParent(&other->transform(), false);
    expectExact("after one piece moved to another parent");
    ExpectNear(glm::vec3(list.world[1].model[3]), {-3.0f, 2.5f, 0.0f});
}

// Between builds the builder keeps what it found; none of it may outlive a change: a sprite added
// to an older object draws in that object's place, a freed object's slot taken by a new one
// carries the new placement, and a child that sat out a build while its parent moved follows it.
TEST_F(DrawListBuilderTest, KeptResultsFollowObjectsComingGoingAndSittingOut) {
    // The parent is older than the child but has no sprite yet, so the first build gives three
    // items.
    Sprite("first", {1.0f, 0.0f, 0.0f, 1.0f});
    GameObject* parent = engine.CreateObject("parent");
    GameObject* child = Sprite("child", {0.0f, 1.0f, 0.0f, 1.0f});
    child->transform().SetParent(&parent->transform(), false);
    GameObject* doomed = Sprite("doomed", {0.0f, 0.0f, 1.0f, 1.0f});
    doomed->transform().localPosition = {7.0f, 7.0f, 0.0f};
    BuildWorld(engine, list);
    ASSERT_EQ(list.world.size(), 3u);

    // Creating an object right after destroying one lets it take over the freed slot; a matrix
    // kept for that slot would put it at (7, 7) instead of (-3, 1).
    engine.Destroy(doomed);
    GameObject* reborn = Sprite("reborn", {0.5f, 0.5f, 0.5f, 1.0f});
    reborn->transform().localPosition = {-3.0f, 1.0f, 0.0f};
    // This component is newer than the child's, but the object it sits on is older, and that
    // decides the drawing order.
    auto* late = parent->AddComponent<SpriteRenderer>();
    late->mesh = square;
    late->color = {1.0f, 1.0f, 0.0f, 1.0f};
    BuildWorld(engine, list);
    ASSERT_EQ(list.world.size(), 4u);
    EXPECT_EQ(list.world[0].color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(list.world[1].color, late->color) << "the parent's new sprite draws before its child";
    EXPECT_EQ(list.world[2].color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(list.world[3].color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(list.world[3].model, DrawListBuilder::WorldMatrix(reborn->transform()));

    // The parent's own sprite is still drawn in the next build, so its matrix is redone while the
    // child is skipped. In the build after that the parent has not moved again, and the child must
    // still find its own matrix out of date.
    child->SetActive(false);
    parent->transform().localPosition = {0.0f, 5.0f, 0.0f};
    BuildWorld(engine, list); // the parent is placed anew while its child sits out
    child->SetActive(true);
    late->SetEnabled(false);
    BuildWorld(engine, list); // and stays put now
    ASSERT_EQ(list.world.size(), 3u);
    EXPECT_EQ(list.world[1].model, DrawListBuilder::WorldMatrix(child->transform()));
    ExpectNear(glm::vec3(list.world[1].model[3]), {0.0f, 5.0f, 0.0f});
}

// Transforms mark themselves and everything under them when they move, and the builder redoes
// only marked matrices: every kind of move anywhere up the chain must reach the drawn leaf, also
// when the same transform moves again after a build has seen its first move.
TEST_F(DrawListBuilderTest, EveryKindOfMoveUpTheChainMovesTheDrawnLeaf) {
    // Captureless lambdas convert to this plain function pointer, so they get what they change as
    // arguments. A new step gives each call a new value to set.
    struct Case {
        const char* what;
        void (*move)(Transform& root, Transform& mid, Transform& leaf, Transform& elsewhere, float step);
    };
    const Case cases[] = {
        {"grandparent's local position", [](Transform& r, Transform&, Transform&, Transform&, float s) { r.localPosition = {s, 1.0f, 0.0f}; }},
        {"grandparent's position added to", [](Transform& r, Transform&, Transform&, Transform&, float s) { r.localPosition += glm::vec3(0.0f, s, 0.0f); }},
        {"grandparent's world position", [](Transform& r, Transform&, Transform&, Transform&, float s) { r.SetPosition({-s, 2.0f, 0.0f}); }},
        {"parent turned", [](Transform&, Transform& m, Transform&, Transform&, float s) { m.RotateZ(10.0f * s); }},
        {"parent's world rotation", [](Transform&, Transform& m, Transform&, Transform&, float s) { m.SetRotation(Rotation::AboutZ(7.0f * s)); }},
        {"parent scaled", [](Transform&, Transform& m, Transform&, Transform&, float s) { m.localScale = {1.0f + s, 2.0f, 1.0f}; }},
        {"parent's up set", [](Transform&, Transform& m, Transform&, Transform&, float s) { m.SetUp2D({s, 1.0f}); }},
        {"grandparent given a parent", [](Transform& r, Transform&, Transform&, Transform& e, float s) {
             e.localPosition = {0.0f, -s, 0.0f};
             r.SetParent(&e, false);
         }},
        {"parent moved to another grandparent", [](Transform& r, Transform& m, Transform&, Transform& e, float s) {
             // The parent swaps back and forth: under elsewhere at x 3 on step 1, under root on
             // step 2, under elsewhere at x 9 on step 3.
             e.localPosition = {3.0f * s, 0.0f, 0.0f};
             m.SetParent(m.parent() == &r ? &e : &r, false);
         }},
        {"leaf itself", [](Transform&, Transform&, Transform& l, Transform&, float s) { l.localRotation = Rotation::AboutZ(5.0f * s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        GameObject* root = fresh.CreateObject("root");
        GameObject* mid = fresh.CreateObject("mid");
        GameObject* elsewhere = fresh.CreateObject("elsewhere");
        GameObject* leaf = fresh.CreateObject("leaf");
        leaf->AddComponent<SpriteRenderer>()->mesh = square;
        mid->transform().SetParent(&root->transform(), false);
        leaf->transform().SetParent(&mid->transform(), false);
        // Off the parent's origin, so that turning or scaling the parent also shifts the leaf.
        leaf->transform().localPosition = {0.5f, 0.25f, 0.0f};
        DrawList drawn;
        BuildWorld(fresh, drawn);
        ASSERT_EQ(drawn.world.size(), 1u);
        for (float step : {1.0f, 2.0f, 3.0f}) {
            const glm::mat4 before = drawn.world[0].model;
            c.move(root->transform(), mid->transform(), leaf->transform(), elsewhere->transform(), step);
            BuildWorld(fresh, drawn);
            ASSERT_EQ(drawn.world.size(), 1u);
            EXPECT_EQ(drawn.world[0].model, DrawListBuilder::WorldMatrix(leaf->transform())) << "step " << step;
            // The check above would also pass for a move without effect; this one makes sure that
            // the drawn matrix really changed.
            EXPECT_NE(drawn.world[0].model, before) << "step " << step;
        }
    }
}

// Pieces are placed from the effect's age alone, in world terms from the object's placement, turned
// by the object and by their own spin, sized and faded by the effect's common factors.
TEST_F(DrawListBuilderTest, ParticlePiecesStandWhereTheirAgeAndDragPutThem) {
    GameObject* object = engine.CreateObject("burst");
    object->transform().localPosition = {2.0f, 3.0f, 1.0f};
    object->transform().localRotation = Rotation::AboutZ(90.0f);
    auto* pieces = object->AddComponent<ParticleSprites>();
    pieces->mesh = square;
    pieces->sortingOrder = 50;
    pieces->lift = -0.05f;
    // In order: velocity, spin in degrees per second, size and colour. The object's turn must not
    // bend the velocity, which counts in world axes.
    pieces->pieces = {{{1.0f, 0.0f}, 90.0f, 0.5f, {1.0f, 0.0f, 0.0f, 1.0f}},
                      {{0.0f, -2.0f}, 0.0f, 1.0f, {0.0f, 1.0f, 0.0f, 0.5f}}};
    pieces->age = 0.5f;
    pieces->scale = 2.0f;
    pieces->alpha = 0.5f;

    struct Case {
        const char* name;
        float drag;
        float reach; // seconds of travel at the starting speed that the age has given
    };
    // With drag k the reach after t seconds is (1 - exp(-k t)) / k, here (1 - exp(-1)) / 2 or
    // about 0.316. For 1e-9 the float difference 1 - exp(-5e-10) comes out as 0 and would leave
    // the pieces at the start, so such a drag has to count as none.
    const Case cases[] = {
        {"no drag goes straight on", 0.0f, 0.5f},
        {"drag slows the pieces", 2.0f, (1.0f - std::exp(-1.0f)) / 2.0f},
        {"a drag below rounding is no drag", 1e-9f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pieces->drag = c.drag;
        BuildWorld(engine, list);
        ASSERT_EQ(list.world.size(), 2u);
        const WorldItem& first = list.world[0];
        const WorldItem& second = list.world[1];
        ExpectNear(glm::vec3(first.model[3]), {2.0f + c.reach, 3.0f, 0.95f});
        ExpectNear(glm::vec3(second.model[3]), {2.0f, 3.0f - 2.0f * c.reach, 0.95f});
        // The first is turned a quarter by the object and 45 degrees by its spin, at size 0.5 x 2.
        const float half = std::sqrt(0.5f);
        // The first piece is turned 90 + 45 = 135 degrees at size 1, so its x axis becomes (cos
        // 135, sin 135). The second has no spin: 90 degrees at size 1 x 2 gives (0, 2, 0).
        ExpectNear(glm::vec3(first.model[0]), {-half, half, 0.0f});
        ExpectNear(glm::vec3(second.model[0]), {0.0f, 2.0f, 0.0f});
        EXPECT_EQ(first.color, glm::vec4(1.0f, 0.0f, 0.0f, 0.5f));
        EXPECT_EQ(second.color, glm::vec4(0.0f, 1.0f, 0.0f, 0.25f));
        EXPECT_FLOAT_EQ(first.depth, 0.95f);
        EXPECT_EQ(first.sortingOrder, 50);
        EXPECT_EQ(first.mesh, square.get());
    }

    // Each switch is turned back on before the next goes off, so every empty list has a single
    // cause.
    pieces->SetEnabled(false);
    BuildWorld(engine, list);
    EXPECT_TRUE(list.world.empty()) << "disabled";
    pieces->SetEnabled(true);
    object->SetActive(false);
    BuildWorld(engine, list);
    EXPECT_TRUE(list.world.empty()) << "inactive";
    object->SetActive(true);
    pieces->mesh = nullptr;
    BuildWorld(engine, list);
    EXPECT_TRUE(list.world.empty()) << "no mesh";
}
