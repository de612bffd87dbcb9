/*
 * Builds small scenes, lets Canvas::AppendAll turn them into a DrawList and checks the resulting
 * items: their order, kind, place, size and colours. Where the list alone does not show the
 * result, as with radial fills and wrapped text, an offscreen renderer draws it at 1/4 scale and
 * pixels are examined. Most scenes are changed and drawn again within a test, so later checks
 * depend on the settings made earlier.
 */
#include "platform/log/Log.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

using namespace engine;
using engine::test::RectSpec;
using engine::test::UiTestScene;

namespace {

// Starts from an empty list each time, because AppendAll adds to whatever the list holds.
DrawList Draw(Engine& engine) {
    DrawList list;
    Canvas::AppendAll(engine, list);
    return list;
}

// The items are told apart by their colour's red channel, set to the element's number / 100.
std::vector<int> Order(const DrawList& list) {
    // Adding 0.5 before the cut rounds to the nearest number, so 0.03 stored as a float still
    // reads back as 3 if the product falls just short of it.
    std::vector<int> out;
    for (const ScreenItem& item : list.screen) out.push_back(static_cast<int>(item.color.r * 100.0f + 0.5f));
    return out;
}

// The inverse of Order: number 9 is stored as red 0.09. The object must already have an Image.
void Tag(GameObject* o, int number) { o->GetComponent<Image>()->color = {number / 100.0f, 0, 0, 1}; }

} // namespace

// The overlay is created before the boxes but sorts at 5 against 0, so its box comes last. Within
// a canvas a parent comes before its children, and those before the parent's next sibling: a, a1,
// a2, b.
TEST(CanvasDraw, CanvasesBySortingOrderThenHierarchyDepthFirst) {
    UiTestScene scene;
    // A second canvas created first but sorted above the scene's own.
    GameObject* overlayRoot = scene.engine.CreateObject("Overlay");
    overlayRoot->transform().SetParent(nullptr);
    auto* overlay = overlayRoot->AddComponent<Canvas>();
    overlay->referenceSize = scene.canvas->referenceSize;
    overlay->sortingOrder = 5;
    scene.canvas->sortingOrder = 0;

    GameObject* a = scene.Box("a", nullptr, {0, 0}, {10, 10});
    GameObject* a1 = scene.Box("a1", a, {0, 0}, {5, 5});
    GameObject* a2 = scene.Box("a2", a, {0, 0}, {5, 5});
    GameObject* b = scene.Box("b", nullptr, {0, 0}, {10, 10});
    GameObject* top = scene.Box("top", overlayRoot, {0, 0}, {10, 10});
    Tag(a, 1);
    Tag(a1, 2);
    Tag(a2, 3);
    Tag(b, 4);
    Tag(top, 9);
    EXPECT_EQ(Order(Draw(scene.engine)), (std::vector<int>{1, 2, 3, 4, 9}));

    // Hidden objects take their children with them; disabled graphics alone are skipped.
    a->SetActive(false);
    // Hiding a removes 1, 2 and 3, and switching off b's image removes 4, which leaves only the
    // overlay's 9.
    b->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(Order(Draw(scene.engine)), (std::vector<int>{9}));
    a->SetActive(true);
    a1->SetActive(false);
    // Now above the overlay's 5, so the scene's boxes follow 9. Box b is still switched off and a1
    // is hidden, hence only 1 and 3.
    scene.canvas->sortingOrder = 10;
    EXPECT_EQ(Order(Draw(scene.engine)), (std::vector<int>{9, 1, 3}));

    overlayRoot->SetActive(false);
    scene.engine.Destroy(scene.root);
    const DrawList empty = Draw(scene.engine);
    EXPECT_TRUE(empty.screen.empty());
}

// One image is drawn repeatedly while its properties are changed, and each step keeps the changes
// of those before.
TEST(CanvasDraw, ImageShapesFillTheirRectangle) {
    UiTestScene scene;
    GameObject* o = scene.Box("img", nullptr, {100, 200}, {300, 100});
    auto* image = o->GetComponent<Image>();
    image->color = {0.2f, 0.4f, 0.6f, 1.0f};

    DrawList list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 1u);
    EXPECT_EQ(list.screen[0].kind, ScreenItem::Kind::Rect);
    EXPECT_EQ(list.screen[0].position, glm::vec2(100, 200));
    EXPECT_EQ(list.screen[0].size, glm::vec2(300, 100));
    EXPECT_EQ(list.screen[0].color, image->color);
    EXPECT_EQ(list.canvasSize, glm::vec2(1000, 2000));

    image->cornerRadius = 80.0f; // more than half the height: clamped so the ends are round
    list = Draw(scene.engine);
    EXPECT_EQ(list.screen[0].kind, ScreenItem::Kind::RoundedRect);
    EXPECT_FLOAT_EQ(list.screen[0].cornerRadius, 50.0f);

    // The shape becomes the largest square that fits 300 x 100, centred: side 100, and x = 100 +
    // (300 - 100) / 2 = 200.
    image->preserveAspect = true;
    list = Draw(scene.engine);
    EXPECT_EQ(list.screen[0].position, glm::vec2(200, 200));
    EXPECT_EQ(list.screen[0].size, glm::vec2(100, 100));

    image->shape = Image::Shape::Circle;
    list = Draw(scene.engine);
    EXPECT_EQ(list.screen[0].kind, ScreenItem::Kind::Circle);
    // For a circle the item's position is the centre and size.x the radius, unlike a rectangle's
    // corner and extent: (200 + 50, 200 + 50) and 100 / 2.
    EXPECT_EQ(list.screen[0].position, glm::vec2(250, 250));
    EXPECT_FLOAT_EQ(list.screen[0].size.x, 50.0f);

    image->color.a = 0.0f; // an invisible touch area draws nothing
    EXPECT_TRUE(Draw(scene.engine).screen.empty());
}

TEST(CanvasDraw, MeshesStretchAndCarryTheirVertexColours) {
    UiTestScene scene;
    auto* image = scene.Box("pic", nullptr, {100, 100}, {200, 400})->GetComponent<Image>();
    image->shape = Image::Shape::Mesh;
    // Two triangles of a square and a third one of another colour.
    image->unitVertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    // Nine indices make three triangles; the last one uses vertex 4, the middle of the unit
    // square.
    image->indices = {0, 1, 2, 0, 2, 3, 2, 3, 4};
    image->color = {1, 1, 1, 0.5f};

    DrawList list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 1u);
    EXPECT_EQ(list.screen[0].kind, ScreenItem::Kind::Mesh);
    // Unit vertices are stretched over the rectangle: (1, 1) becomes (100 + 200, 100 + 400), and
    // (0.5, 0.5) below becomes (200, 300).
    EXPECT_EQ(list.screen[0].vertices[2], glm::vec2(300, 500));
    EXPECT_EQ(list.screen[0].vertices[4], glm::vec2(200, 300));
    EXPECT_EQ(list.screen[0].indices, image->indices);
    EXPECT_TRUE(list.screen[0].vertexColors.empty());

    // One item still: the back end blends the colours across each triangle.
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    image->vertexColors = {red, red, red, red, blue};
    list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 1u);
    EXPECT_EQ(list.screen[0].color, image->color);
    EXPECT_EQ(list.screen[0].vertexColors, image->vertexColors);
    EXPECT_EQ(list.screen[0].indices, image->indices);

    Log::Capture capture;
    // There must be one colour per vertex. Two for five vertices cannot be assigned, so the mesh
    // is drawn in its plain colour and the mismatch is logged.
    image->vertexColors = {red, blue};
    list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 1u);
    EXPECT_TRUE(list.screen[0].vertexColors.empty()) << "a colour list of the wrong length is left out";
    EXPECT_EQ(capture.Count("Image mesh of pic has 2 vertex colours for 5 vertices; they are ignored"), 1u);

    // Index 9 is past the last vertex, 4, so the whole mesh is left out rather than only the bad
    // triangle.
    image->indices = {0, 1, 9};
    EXPECT_TRUE(Draw(scene.engine).screen.empty());
    // Drawn twice on purpose: the count of 1 below shows that the message is not repeated each
    // frame.
    EXPECT_TRUE(Draw(scene.engine).screen.empty());
    EXPECT_EQ(capture.Count("Image mesh of pic has 3 indices for 5 vertices; it is not drawn"), 1u);
}

// Text gives one item and a slider two, the back bar and then the fill over it. The label has no
// size of its own and takes the group's 1000 x 200, which the scale of 0.5 turns into 500 x 100;
// the font size shrinks with it from 40 to 20.
TEST(CanvasDraw, TextAndSliderItems) {
    UiTestScene scene;
    GameObject* group = scene.Element("group", nullptr, RectSpec{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1000, 200}});
    group->transform().localScale = {0.5f, 0.5f, 1.0f};
    GameObject* label = scene.Element("label", group, RectSpec{{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
    auto* text = label->AddComponent<Text>();
    text->text = "42%";
    text->fontSize = 40.0f;
    text->alignment = TextAlign::Right;
    text->bold = true;

    GameObject* bar = scene.Element("bar", nullptr, RectSpec{{0, 0}, {0, 0}, {0, 0}, {100, 1000}, {400, 20}});
    auto* slider = bar->AddComponent<Slider>();
    slider->fillColor = {0, 1, 0, 1};
    // A quarter of the bar's width of 400 gives the fill width of 100 checked below.
    slider->SetValue(0.25f);

    DrawList list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 3u);
    const ScreenItem& t = list.screen[0];
    EXPECT_EQ(t.kind, ScreenItem::Kind::Text);
    EXPECT_EQ(t.text, "42%");
    EXPECT_EQ(t.size, glm::vec2(500, 100)); // scaled with its group about the group's pivot
    EXPECT_FLOAT_EQ(t.fontSize, 20.0f);
    EXPECT_EQ(t.align, TextAlign::Right);
    EXPECT_TRUE(t.bold);
    EXPECT_EQ(list.screen[1].size, glm::vec2(400, 20));
    EXPECT_EQ(list.screen[1].color, slider->backColor);
    EXPECT_EQ(list.screen[2].position, glm::vec2(100, 1000));
    EXPECT_EQ(list.screen[2].size, glm::vec2(100, 20));
    EXPECT_EQ(list.screen[2].color, slider->fillColor);

    // A fill of no width and an empty text produce no items at all, not empty ones.
    slider->SetValue(0.0f);
    text->text.clear();
    EXPECT_EQ(Draw(scene.engine).screen.size(), 1u); // only the back bar
}

// A draw list has a single canvas size, taken from the canvas drawn first, even though that one
// has nothing to show here. The small canvas is half as large, so its positions and sizes are
// doubled: (50, 100) becomes (100, 200).
TEST(CanvasDraw, CanvasOfAnotherSizeIsStretchedToTheFirst) {
    UiTestScene scene; // 1000 x 2000, drawn first
    GameObject* smallRoot = scene.engine.CreateObject("Small");
    auto* small = smallRoot->AddComponent<Canvas>();
    small->referenceSize = {500, 1000};
    small->sortingOrder = 1;
    scene.Box("box", smallRoot, {50, 100}, {10, 20});
    const DrawList list = Draw(scene.engine);
    ASSERT_EQ(list.screen.size(), 1u);
    EXPECT_EQ(list.canvasSize, glm::vec2(1000, 2000));
    EXPECT_EQ(list.screen[0].position, glm::vec2(100, 200));
    EXPECT_EQ(list.screen[0].size, glm::vec2(20, 40));
}

TEST(CanvasDraw, RadialFillCutsACircleOrRingFromTheTop) {
    UiTestScene scene; // 1000 x 2000, rendered at 1/4 scale: the ring's centre is pixel (100, 100)
    OffscreenRenderer renderer(250, 500);
    auto* ring = scene.Box("ring", nullptr, {200, 200}, {400, 400})->GetComponent<Image>();
    ring->shape = Image::Shape::Circle;
    ring->color = {0, 1, 0, 1};
    // Draws the scene again on each call and takes a pixel as lit when green is above half, so a
    // softened edge does not decide the result.
    auto lit = [&](glm::ivec2 pixel) {
        DrawList list;
        Canvas::AppendAll(scene.engine, list);
        renderer.Render(list);
        return renderer.ReadPixel(pixel.x, pixel.y).g > 128;
    };
    // Points on the ring's band, clockwise on screen from the top right, and the middle.
    const glm::ivec2 topRight{127, 73}, bottomRight{127, 127}, bottomLeft{73, 127}, topLeft{73, 73}, middle{100, 100};

    struct Case {
        const char* what;
        // The inner radius as a share of the outer one. At 0.5 the band runs from 25 to 50 pixels,
        // and the four diagonal points lie about 38 from the centre, well inside it.
        float hollow;
        // The share of a full turn, counted from the top.
        float fill;
        bool clockwise;
        std::array<bool, 5> expected; // topRight, bottomRight, bottomLeft, topLeft, middle
    };
    // NaN compares false with everything, so an ordinary range check can let it through; it has to
    // count as an empty fill.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // A quarter clockwise from the top covers only the top right, and the other way round only the
    // top left. The disc has no hole, so its middle can be lit, and 7.0 acts like a full turn.
    const Case cases[] = {
        {"ring, full", 0.5f, 1.0f, true, {true, true, true, true, false}},
        {"ring, a quarter clockwise", 0.5f, 0.25f, true, {true, false, false, false, false}},
        {"ring, three quarters clockwise", 0.5f, 0.75f, true, {true, true, true, false, false}},
        {"ring, a quarter the other way", 0.5f, 0.25f, false, {false, false, false, true, false}},
        {"disc, half clockwise", 0.0f, 0.5f, true, {true, true, false, false, true}},
        {"empty", 0.5f, 0.0f, true, {false, false, false, false, false}},
        {"not a number", 0.5f, notANumber, true, {false, false, false, false, false}},
        {"beyond full", 0.5f, 7.0f, true, {true, true, true, true, false}},
    };
    ring->radialFill = true;
    for (const Case& c : cases) {
        ring->hollow = c.hollow;
        ring->fillAmount = c.fill;
        ring->fillClockwise = c.clockwise;
        // The order must match that of the expected array.
        const std::array<bool, 5> seen{lit(topRight), lit(bottomRight), lit(bottomLeft), lit(topLeft), lit(middle)};
        EXPECT_EQ(seen, c.expected) << c.what;
    }
    // Without the radial fill the amount does not matter.
    ring->radialFill = false;
    // With no hole the middle is filled as well, so both points must be lit although the amount is
    // 0.
    ring->hollow = 0.0f;
    ring->fillAmount = 0.0f;
    EXPECT_TRUE(lit(middle) && lit(topLeft));
}

TEST(CanvasDraw, WrappedTextBreaksBetweenWordsToFitItsWidth) {
    UiTestScene scene;
    OffscreenRenderer renderer(250, 500); // 1/4 scale
    // The rectangle spans x 200 to 600 on the canvas, which is columns 50 to 150 in pixels.
    GameObject* label = scene.Element("label", nullptr, RectSpec{{0, 0}, {0, 0}, {0, 0}, {200, 400}, {400, 1200}});
    auto* text = label->AddComponent<Text>();
    text->text = "Gems bought here stay yours";
    text->fontSize = 80.0f;
    text->color = {1, 1, 1, 1};
    // The rows and the columns of pixels with ink in them.
    auto ink = [&] {
        DrawList list;
        Canvas::AppendAll(scene.engine, list);
        renderer.Render(list);
        // The bounds start inverted, so any inked pixel narrows them. With no ink at all bottom
        // stays below top, which the ASSERT_GE after the first call catches.
        int top = 500, bottom = -1, left = 250, right = -1;
        for (int y = 0; y < 500; ++y) {
            for (int x = 0; x < 250; ++x) {
                if (renderer.ReadPixel(x, y).r < 128) continue;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        return std::array<int, 4>{top, bottom, left, right};
    };
    const auto oneLine = ink();
    ASSERT_GE(oneLine[1], oneLine[0]);
    // An overflow on either side will do, so the check does not depend on how the text is aligned.
    EXPECT_TRUE(oneLine[2] < 50 || oneLine[3] > 150) << "unwrapped, the line is wider than its rectangle";

    text->wrap = true;
    const auto wrapped = ink();
    EXPECT_GE(wrapped[2], 50);
    EXPECT_LE(wrapped[3], 150);
    // The height must grow more than threefold, which a single break could not bring about.
    EXPECT_GT(wrapped[1] - wrapped[0], 3 * (oneLine[1] - oneLine[0])) << "several lines";

    // An explicit break still breaks a line that would fit.
    text->text = "Gems\nhere";
    // Wrapping is switched off so that only the line break in the text can split it.
    text->wrap = false;
    const auto broken = ink();
    text->text = "Gems here";
    const auto whole = ink();
    // The font size of 80 is 20 pixels here, so a second line adds far more than the margin of 10,
    // while small differences between letter shapes stay below it.
    EXPECT_GT(broken[1] - broken[0], whole[1] - whole[0] + 10);
}
