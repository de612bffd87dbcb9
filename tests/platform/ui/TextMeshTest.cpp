/*
 * Checks how TextMesh turns a text in the world into a text item on the canvas. Each test moves
 * the label or camera, calls Build to collect the draw list, and inspects the resulting position,
 * font size and rotation. The last test also renders a sprite at the same world position and
 * compares the pixels with the text item, which ties the text projection to the one used for
 * drawing.
 */
#include "platform/ui/TextMesh.h"

#include "platform/render/Camera.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// A camera 10 units in front of the x-y plane, looking along +z with +y up, 60 degrees high, over
// the default 1080 x 1920 canvas: a unit at the plane is 1920 / 2 / tan(30) / 10 canvas units.
struct TextMeshTest : ::testing::Test {
    Engine engine;
    DrawList list;
    GameObject* label = nullptr;
    TextMesh* text = nullptr;
    // Works out to 960 / 0.577 / 10, about 166.3 canvas units. It holds only at a depth of 10; at
    // depth 20 a unit is half as large.
    const float unit = 960.0f / std::tan(glm::radians(30.0f)) / 10.0f;

    TextMeshTest() {
        GameObject* camera = engine.CreateObject("camera");
        camera->transform().localPosition = {0.0f, 0.0f, -10.0f};
        camera->AddComponent<Camera>();
        label = engine.CreateObject("label");
        text = label->AddComponent<TextMesh>();
        text->text = "LEVEL 3";
        text->characterSize = 0.5f;
    }

    // Clearing first keeps items of an earlier build out of the count. The result is a copy of the
    // screen items, while the list itself keeps the world part for a test that wants to render it.
    std::vector<ScreenItem> Build() {
        list.Clear();
        DrawListBuilder::BuildWorld(engine, list);
        TextMesh::AppendAll(engine, list);
        return list.screen;
    }
};

} // namespace

TEST_F(TextMeshTest, StandsWhereItsObjectIsTurningAndShrinkingWithIt) {
    label->transform().localPosition = {1.0f, 2.0f, 0.0f};
    auto items = Build();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, ScreenItem::Kind::Text);
    EXPECT_EQ(items[0].text, "LEVEL 3");
    EXPECT_NEAR(items[0].position.x, 540.0f + unit, 0.01f);
    // World y points up and canvas y down, hence the minus: 960 - 2 * 166.3 is about 627.4.
    EXPECT_NEAR(items[0].position.y, 960.0f - 2.0f * unit, 0.01f);
    EXPECT_NEAR(items[0].fontSize, 0.5f * unit, 0.01f);
    EXPECT_NEAR(items[0].rotationDegrees, 0.0f, 1e-3f);

    struct Case {
        const char* what;
        std::function<void()> change;
        float fontSize;
        float rotation;
    };
    // The changes add up, since none is undone. In the last row the label is still twice as tall
    // and turned by 90 degrees, so doubling the depth from 10 to 20 brings the font size from unit
    // back to half of it.
    const Case cases[] = {
        {"turned a quarter towards +y", [&] { label->transform().localRotation = Rotation::AboutZ(90.0f); },
         0.5f * unit, 90.0f},
        {"twice as tall", [&] { label->transform().localScale = {1.0f, 2.0f, 1.0f}; }, unit, 90.0f},
        {"twice as far", [&] { label->transform().localPosition = {0.0f, 0.0f, 10.0f}; }, 0.5f * unit, 90.0f},
    };
    for (const Case& c : cases) {
        c.change();
        items = Build();
        ASSERT_EQ(items.size(), 1u) << c.what;
        EXPECT_NEAR(items[0].fontSize, c.fontSize, 0.01f) << c.what;
        EXPECT_NEAR(items[0].rotationDegrees, c.rotation, 1e-3f) << c.what;
    }

    label->transform().localPosition = {0.0f, 0.0f, -20.0f}; // behind the camera
    EXPECT_TRUE(Build().empty());
    // Back in view before the switches are tried, so an empty list can only come from the disabled
    // component or the inactive object.
    label->transform().localPosition = {0.0f, 0.0f, 0.0f};
    text->SetEnabled(false);
    EXPECT_TRUE(Build().empty());
    text->SetEnabled(true);
    label->SetActive(false);
    EXPECT_TRUE(Build().empty());
}

// The text's anchor and a world sprite at the same place land on the same pixel, so the two
// projections cannot drift apart.
TEST_F(TextMeshTest, LandsExactlyWhereTheWorldsSpritesAre) {
    GameObject* dot = engine.CreateObject("dot");
    dot->transform().localPosition = {-2.5f, 3.0f, 4.0f};
    auto* sprite = dot->AddComponent<SpriteRenderer>();
    sprite->mesh = Shapes::Share(Shapes::Rect(0.2f, 0.2f));
    sprite->color = {1.0f, 0.0f, 0.0f, 1.0f};
    label->transform().localPosition = dot->transform().localPosition.value();
    // Rolling the camera makes the comparison cover its rotation as well as position and depth.
    engine.Find("camera")->transform().localRotation = Rotation::AboutZ(30.0f);

    const auto items = Build();
    ASSERT_EQ(items.size(), 1u);
    // Dropping the text item keeps its pixels from shifting the average taken below; the copy in
    // items is unaffected.
    list.screen.clear(); // the dot alone
    OffscreenRenderer renderer(270, 480); // a quarter of the canvas
    list.clearColor = {0, 0, 0, 1};
    renderer.Render(list);
    glm::vec2 sum{0.0f};
    int count = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 270; ++x) {
            // The dot is pure red on black, so the red channel alone separates it from the
            // background.
            if (renderer.ReadPixel(x, y).r < 128) continue;
            // Half a pixel is added to use pixel centres, which makes the average the true middle
            // of the dot.
            sum += glm::vec2(x + 0.5f, y + 0.5f);
            ++count;
        }
    }
    // Stops here if the dot was not drawn, as the average would otherwise divide by zero.
    ASSERT_GT(count, 0);
    const glm::vec2 dotCentre = sum / static_cast<float>(count);
    // Dividing by 4 takes canvas units to pixels of the smaller image. The tolerance of one pixel
    // therefore allows 4 canvas units.
    EXPECT_NEAR(items[0].position.x / 4.0f, dotCentre.x, 1.0f);
    EXPECT_NEAR(items[0].position.y / 4.0f, dotCentre.y, 1.0f);
}
