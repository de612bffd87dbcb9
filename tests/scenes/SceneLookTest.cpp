/*
 * Checks what the player sees by drawing frames offscreen and comparing pixels with expected
 * colours. Track prefabs and the explosion are placed in a small world with its own camera, where
 * a point of the road can be turned into a pixel; the remaining tests run the game's scene and
 * sample fixed screen positions. In both, the engine is stepped, BuildFrame fills a draw list, the
 * renderer draws it and the pixels are read. Stepping alone does not change the image, so each new
 * check needs a new draw. A few checks read materials, components or meshes instead of pixels.
 */
#include "support/GameFixture.h"
#include "support/Screens.h"

#include "scenes/FrameDrawing.h"
#include "scenes/TrackModuleData.h"
#include "scenes/TrackTemplates.h"
#include "shop/ShopAssets.h"
#include "track/ClosingGateScript.h"
#include "track/FadeTint.h"
#include "track/Levels.h"
#include "ui/UiController.h"

#include "platform/render/Camera.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Random.h"
#include "platform/ui/Graphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

using namespace velkar;

namespace {

using Pixel = glm::u8vec4;

std::string Show(Pixel p) {
    // The channels are bytes; std::to_string promotes them to int, so they print as numbers and
    // not as characters. Alpha is left out.
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// Largest difference of one colour channel, in 0..255 steps.
int Distance(Pixel p, glm::vec4 color) {
    // Colours are scaled to bytes and rounded before comparing: a channel of 0.95 becomes 242.25
    // and then 242, so a pixel value of 240 is 2 away and passes a limit of 3. Alpha takes no
    // part.
    const glm::ivec3 want = glm::ivec3(glm::round(glm::vec3(color) * 255.0f));
    return std::max({std::abs(p.r - want.r), std::abs(p.g - want.g), std::abs(p.b - want.b)});
}

// Visits the whole image, so thresholds on the result depend on the image size: a 360 by 640
// picture has 230400 pixels.
int CountPixels(const engine::OffscreenRenderer& r, const std::function<bool(Pixel)>& test) {
    int n = 0;
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) n += test(r.ReadPixel(x, y)) ? 1 : 0;
    }
    return n;
}

// A world of our own in front of a camera 10 units above the road, drawn by the game's frame drawing.
class SmallWorld {
public:
    static constexpr int Width = 360;
    static constexpr int Height = 640;
    // Dark enough not to be taken for an effect: red 0.05 is about 13 of 255, far below the 60 and
    // 200 that the explosion test looks for.
    static constexpr glm::vec4 Sky{0.05f, 0.05f, 0.1f, 1.0f};

    explicit SmallWorld(glm::vec2 look) : look_(look), physics_(engine_) {
        engine_.BeginBuild();
        engine::GameObject* cam = engine_.CreateObject("Main Camera");
        // The road's plane is z = 0, so this height of 10 and the 60 degree view below are the
        // numbers At() relies on; changing either here means changing it there too.
        cam->transform().localPosition = {look.x, look.y, -10.0f};
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->backgroundColor = Sky;
        camera->verticalFovDegrees = 60.0f;
        engine_.EndBuild();
    }
    engine::Engine& Engine() { return engine_; }
    void Frames(int n) {
        // Fixed steps of a sixtieth of a second, so 6 frames are 0.1 s and 30 are half a second.
        for (int i = 0; i < n; ++i) engine_.Step(1.0f / 60.0f);
    }
    // Returns the one renderer the world owns, so the next call overwrites the picture behind the
    // returned reference. At() reads this same picture and therefore shows the world as of the
    // last Render(), not the last frame stepped.
    const engine::OffscreenRenderer& Render() {
        engine::DrawList list;
        BuildFrame(engine_, list);
        renderer_.Render(list);
        return renderer_;
    }
    // The pixel showing a point of the road's plane.
    Pixel At(glm::vec2 world) const {
        // Pixels per unit at distance 1: half the height over the tangent of half the view angle,
        // 320 / tan(30°) = 554.3. Ten units away that leaves about 55.4 pixels per unit.
        const float focal = Height * 0.5f / std::tan(std::numbers::pi_v<float> / 6.0f);
        const glm::vec2 d = (world - look_) * focal / 10.0f;
        // World y grows upwards and image rows downwards, hence the minus. Looking at (0, 2.5),
        // the point (-1.7, 1.5) is offset by (-94.2, -55.4) pixels and lands on column 85, row
        // 375.
        return renderer_.ReadPixel(static_cast<int>(std::floor(Width * 0.5f + d.x)),
                                   static_cast<int>(std::floor(Height * 0.5f - d.y)));
    }

private:
    glm::vec2 look_;
    // Members are built in this order and destroyed in reverse: the physics world is given the
    // engine, so the engine has to be declared before it.
    velkar::testing::FreshInstall install_;
    engine::Engine engine_;
    engine::PhysicsWorld physics_;
    engine::OffscreenRenderer renderer_{Width, Height};
};

// Each call makes a separate material, so two parts painted alike still do not share one.
engine::MaterialRef Paint(glm::vec4 color) {
    auto m = std::make_shared<engine::Material>();
    m->color = color;
    return m;
}

} // namespace

// A mirrored module is turned over about its heading; everything on it must still lie on top of
// its road, and an open gate must show where it stands.
TEST(TrackLook, EdgesGatesAndGemsShowOnPlainAndMirroredModules) {
    // The four colours differ by far more than the tolerance of 3 steps, so a pixel that matches
    // one cannot pass for another.
    const glm::vec4 road{0.3f, 0.8f, 0.95f, 1.0f}, edge{1.0f, 1.0f, 1.0f, 1.0f}, gem{1.0f, 0.1f, 0.1f, 1.0f},
        gate{0.1f, 0.3f, 0.4f, 1.0f};
    TrackMaterials materials;
    materials.track = Paint(road);
    materials.edge = Paint(edge);
    materials.gem = Paint(gem);
    materials.shield = Paint(gem);
    materials.gate = Paint(gate);
    materials.gateHint = Paint({gate.r, gate.g, gate.b, 0.5f});
    materials.marker = Paint({1.0f, 1.0f, 1.0f, 1.0f});
    const engine::PrefabRef modulePrefab = MakeModulePrefab(BuiltInStraight("plain", 5.0f, ""), materials);
    const engine::PrefabRef gatePrefab = MakeGatePrefab(materials);
    const engine::PrefabRef gemPrefab = MakeGemPrefab(materials);

    SmallWorld world({0.0f, 2.5f});
    struct Case {
        const char* name;
        float x;
        glm::quat rotation;
    };
    // The half turn about y negates x and also z, so whatever is raised towards the camera on the
    // plain module would lie behind the road on the mirrored one unless the drawing allows for it.
    // At 1.7 units either side both modules are in view, which reaches about 3.2 units each way.
    const Case cases[] = {{"plain", -1.7f, glm::quat(1, 0, 0, 0)}, {"mirrored", 1.7f, engine::Rotation::HalfTurnY()}};
    std::vector<ClosingGateScript*> gates;
    for (const Case& c : cases) {
        engine::GameObject* module = world.Engine().Instantiate(*modulePrefab, {c.x, 0.0f, 0.0f}, c.rotation);
        // Gem and gate are children of the module and so take over its turn; their positions are
        // local to it.
        engine::GameObject* item = world.Engine().Instantiate(*gemPrefab, module->transform());
        item->transform().localPosition = {0.0f, 2.5f, 0.0f};
        FadeTint(*module).Apply(1.0f);
        engine::GameObject* g = world.Engine().Instantiate(*gatePrefab, module->transform());
        g->transform().localPosition = {0.0f, 0.04f, 0.0f};
        gates.push_back(g->GetComponent<ClosingGateScript>());
    }
    world.Frames(1);
    world.Render();
    const float half = RoadWidth * 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(Distance(world.At({c.x, 1.5f}), road), 3) << Show(world.At({c.x, 1.5f}));
        // The inner half of each edge line lies over the road.
        for (float side : {-1.0f, 1.0f}) {
            // 0.03 units is under two pixels inside the road's border, so the sample falls on the
            // edge line's inner half, the part the road could cover.
            const Pixel p = world.At({c.x + side * (half - 0.03f), 3.5f});
            EXPECT_LE(Distance(p, edge), 3) << "edge on side " << side << ": " << Show(p);
        }
        const Pixel g = world.At({c.x, 2.5f - 0.12f});
        EXPECT_LE(Distance(g, gem), 3) << "gem: " << Show(g);
        // The open gate: a post on each edge, beside its light.
        for (float side : {-1.0f, 1.0f}) {
            const Pixel p = world.At({c.x + side * half, 0.12f + 0.12f});
            EXPECT_LE(Distance(p, gate), 3) << "post on side " << side << ": " << Show(p);
        }
        // Halfway between the centre and the left edge at the gate's height. The same point is
        // sampled again after closing, when it must have turned from road to gate colour.
        EXPECT_LE(Distance(world.At({c.x - half * 0.5f, 0.12f}), road), 3) << "the open gate leaves the road free";
    }

    for (ClosingGateScript* g : gates) {
        // Both halves are closed, so the check below does not depend on which side the left one
        // appears on once its module is mirrored.
        g->CloseLeftGate();
        g->CloseRightGate();
    }
    // Two thirds of a second for the halves to move in; the new draw is needed because At() would
    // otherwise still see the open gate.
    world.Frames(40);
    world.Render();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (float side : {-1.0f, 1.0f}) {
            const Pixel p = world.At({c.x + side * half * 0.5f, 0.12f});
            EXPECT_LE(Distance(p, gate), 3) << "closed half on side " << side << ": " << Show(p);
        }
    }
}

TEST(EffectLook, ExplosionIsBrightAndManyPiecedThenFadesAway) {
    // The pieces fly as the shared generator draws them: the same draws whatever ran before.
    engine::Random::InitState(7);
    SmallWorld world({0.0f, 0.0f});
    const EffectTemplates effects = MakeEffectTemplates();
    engine::Ref<engine::GameObject> burst(
        world.Engine().Instantiate(*effects.explosion, {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0)));
    // Both tests look at red alone, which the bluish background hardly has.
    auto hot = [](Pixel p) { return p.r >= 200; };
    auto lit = [](Pixel p) { return p.r >= 60; };
    world.Frames(6);
    const int early = CountPixels(world.Render(), hot);
    world.Frames(24);
    const int middle = CountPixels(world.Render(), hot);
    // About twice the bright area that a burst of a couple of dozen small pieces gives.
    EXPECT_GE(early, 2400) << "a tenth of a second in";
    EXPECT_GE(middle, 1000) << "half a second in, the pieces still glow";
    EXPECT_LT(middle, early);
    // 60 frames in all, so the burst must be gone one second after it was made. The reference
    // turns false when its object is destroyed.
    world.Frames(30);
    EXPECT_FALSE(burst) << "the effect removes itself";
    EXPECT_EQ(CountPixels(world.Render(), lit), 0);
}

TEST(MainSceneLook, FirstFrameIsOneCleanLayerAndTheTrackIsWholeWhenItLifts) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone();
    velkar::testing::GameScene scene;
    engine::OffscreenRenderer renderer(270, 480);
    engine::DrawList list;
    scene.Frames(1);
    BuildFrame(scene.Engine(), list);
    renderer.Render(list);
    const Pixel corner = renderer.ReadPixel(0, 0);
    // Exact equality with the corner, without tolerance: anything showing through the covering
    // layer counts, however faint.
    EXPECT_EQ(CountPixels(renderer, [&](Pixel p) { return p != corner; }), 0) << "one colour, " << Show(corner);
    const engine::GameObject* camera = scene.Engine().Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->transform().position().z, -10.0f) << "the run opens at the playing height";

    engine::GameObject* loader = scene.Engine().Find("Loader", true);
    ASSERT_NE(loader, nullptr);
    // Stops on the very frame the loader goes inactive, so the opacity check below sees the track
    // as the player first does. The limit of 60 frames keeps a loader that never lifts from
    // hanging the test; the assertion after the loop then fails.
    for (int i = 0; i < 60 && loader->activeSelf(); ++i) scene.Frames(1);
    ASSERT_FALSE(loader->activeSelf());
    const auto modules = scene.Engine().FindGameObjectsWithTag("track");
    ASSERT_EQ(modules.size(), 3u);
    for (const engine::GameObject* m : modules) {
        EXPECT_GE(m->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f) << m->name << " still fading";
    }
    EXPECT_FLOAT_EQ(camera->transform().position().z, -10.0f);
}

// Whatever the road carries under the score and the gem count, their backings keep them readable.
TEST(MainSceneLook, ScoreAndGemsStandOnDarkBackingsOverABrightWorld) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone();
    velkar::testing::GameScene scene;
    scene.Frames(20);
    engine::GameObject* glare = scene.Engine().CreateObject("Glare");
    // Five units in front of the camera puts the sheet at z = -5, between camera and road, and its
    // high sorting order draws it over the rest of the world.
    glare->transform().localPosition = scene.Engine().Find("Main Camera")->transform().position() +
                                       glm::vec3(0.0f, 0.0f, 5.0f);
    auto* r = glare->AddComponent<engine::SpriteRenderer>();
    r->mesh = engine::Shapes::Share(engine::Shapes::Rect(100.0f, 100.0f));
    r->sortingOrder = 1000;
    engine::OffscreenRenderer renderer(540, 960);
    engine::DrawList list;
    BuildFrame(scene.Engine(), list);
    renderer.Render(list);
    auto dark = [](Pixel p) { return std::max({p.r, p.g, p.b}) < 140; };
    // Canvas units are twice these pixels: the backings' ends lie beside the digits.
    for (const glm::ivec2 at : {glm::ivec2(175, 150), glm::ivec2(365, 150), glm::ivec2(515, 150)}) {
        EXPECT_TRUE(dark(renderer.ReadPixel(at.x, at.y))) << Show(renderer.ReadPixel(at.x, at.y)) << " at "
                                                          << at.x << ", " << at.y;
    }
    // Proves the bright sheet really was drawn; without it the dark samples above could pass over
    // a dark world.
    EXPECT_GT(std::max({renderer.ReadPixel(30, 500).r, renderer.ReadPixel(30, 500).g}), 230) << "the glare is seen";
    int digitPixels = 0;
    for (int y = 120; y < 180; ++y) {
        // The box is 80 by 60 pixels between the first two dark samples. Bright pixels count as
        // digits there only because the backing hides the glare.
        for (int x = 230; x < 310; ++x) digitPixels += renderer.ReadPixel(x, y).r > 230 ? 1 : 0;
    }
    EXPECT_GT(digitPixels, 200) << "the score's digits are drawn above the backing";
}

// Gates are drawn in a dark shade of the road, so they must follow the road through a theme's glide.
TEST(MainSceneLook, GatesTakeADarkShadeOfTheRoadAfterAThemeChange) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone();
    velkar::testing::GameScene scene;
    scene.Frames(2);
    auto* levels = scene.Engine().Find("GameManager")->GetComponent<Levels>();
    ASSERT_NE(levels, nullptr);
    // A copy, since the material's colour is read again through the same pointer after the theme
    // has changed.
    const glm::vec4 before = levels->TrackMaterial->color;
    levels->CurrentLevel(levels->CurrentLevel() + 1);
    scene.Frames(90);
    const glm::vec3 road(levels->TrackMaterial->color);
    ASSERT_GT(glm::length(road - glm::vec3(before)), 0.1f) << "the road changed colour";
    const engine::GameObject* post = scene.Engine().Find("Post");
    ASSERT_NE(post, nullptr);
    const engine::MaterialRef& gate = post->GetComponent<engine::SpriteRenderer>()->material;
    ASSERT_NE(gate, nullptr);
    // A shade scales all channels alike: a road of (0.5, 0.8, 0.9) and a gate of (0.2, 0.32, 0.36)
    // give 0.4 three times. A gate still shaded from a road of another hue would give unequal
    // ratios. This needs road channels above zero.
    const glm::vec3 ratio = glm::vec3(gate->color) / road;
    EXPECT_LT(ratio.r, 0.6f);
    EXPECT_NEAR(ratio.g, ratio.r, 0.01f);
    EXPECT_NEAR(ratio.b, ratio.r, 0.01f);
}

// The new ball's card stands over the level's card and its two buttons: none of them may show
// through it or stick out below it, and it pictures the ball as the shop does.
TEST(MainSceneLook, TheNewBallCardHidesTheLevelsCardAndShowsTheShopsCat) {
    velkar::testing::FreshInstall install;
    velkar::testing::TutorialDone();
    velkar::testing::GameScene scene;
    scene.Frames(20);
    MainManager::uiController->ShowLevelPassedPanel(5, 7);
    scene.Frames(1);
    ASSERT_TRUE(velkar::testing::Shown(scene.Engine(), "LevelsPassedRewardPanel"));
    engine::OffscreenRenderer renderer(540, 960);
    engine::DrawList list;
    BuildFrame(scene.Engine(), list);
    renderer.Render(list);
    // Canvas units are twice these pixels. Left of the ball's picture lie the level card's gem and
    // texts; lower down, left of the OK button, the next-level button.
    const Pixel card = renderer.ReadPixel(60, 300);
    int other = 0;
    for (int y = 300; y < 530; ++y) {
        for (int x = 60; x < 160; ++x) other += renderer.ReadPixel(x, y) != card ? 1 : 0;
    }
    EXPECT_EQ(other, 0) << "the card is " << Show(card);
    EXPECT_EQ(renderer.ReadPixel(140, 690), card) << "over the next-level button: " << Show(renderer.ReadPixel(140, 690));
    EXPECT_LT(std::max({card.r, card.g, card.b}), 60) << Show(card);

    // Looked up step by step from the reward panel, so that a card or ball of the same name
    // elsewhere in the scene is not taken instead.
    const engine::Transform* rewardCard = scene.Engine().Find("LevelsPassedRewardPanel")->transform().Find("Card");
    ASSERT_NE(rewardCard, nullptr);
    const engine::Transform* ball = rewardCard->Find("Ball");
    ASSERT_NE(ball, nullptr);
    const auto* picture = ball->gameObject().GetComponent<engine::Image>();
    ASSERT_NE(picture, nullptr);
    const BallSpriteRef cat = ShopAssets::Find(BallName::Cat).ShopSprite;
    ASSERT_NE(cat, nullptr);
    // Compares the mesh itself, not drawn pixels, so the picture's size and place on the card do
    // not matter.
    EXPECT_EQ(picture->unitVertices, cat->unitVertices);
    EXPECT_EQ(picture->indices, cat->indices);
    EXPECT_EQ(picture->vertexColors, cat->vertexColors);
}
