#include "platform/log/Log.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"
#include "platform/runtime/Transform.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace engine;

namespace {

using Pixel = glm::u8vec4;
const Pixel Sky{26, 51, 77, 255};   // clear colour (0.1, 0.2, 0.3), rounded
const Pixel Red{255, 0, 0, 255};
const Pixel Green{0, 255, 0, 255};
const Pixel Blue{0, 0, 255, 255};

// Pixels are compared as text so that a failure shows readable numbers; to_string matters because
// the channels are bytes, which a stream would print as characters.
std::string Show(Pixel p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ", " +
           std::to_string(p.a) + ")";
}
#define EXPECT_PIXEL(renderer, x, y, expected) \
    EXPECT_EQ(Show((renderer).ReadPixel((x), (y))), Show(expected)) << "at (" << (x) << ", " << (y) << ")"

// Half the side, in pixels, of a square of `side` units seen `distance` units away with the
// default 60-degree field of view on an output `height` pixels tall.
float HalfSidePixels(float side, float distance, float height) {
    // Half the view's height divided by tan(30 degrees) gives the pixels per unit at distance 1:
    // 80 / 0.577 is about 138.6 for a height of 160. Half of a side of 2 at distance 10 then
    // covers 138.6 / 10, about 13.9 pixels.
    return side * 0.5f * (height * 0.5f / std::tan(std::numbers::pi_v<float> / 6.0f)) / distance;
}

// Columns of the region holding a pixel that is not the clear colour: {first, last}, or {-1, -1}.
std::pair<int, int> LitColumns(const OffscreenRenderer& renderer, int x0, int y0, int x1, int y1) {
    // x1 and y1 are exclusive. One lit pixel settles a column, hence the break; first is set once
    // and last moves along with each lit column.
    std::pair<int, int> found{-1, -1};
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (renderer.ReadPixel(x, y) != Sky) {
                if (found.first < 0) found.first = x;
                found.second = x;
                break;
            }
        }
    }
    return found;
}

// Owns the renderer, the list and the meshes its items point to. The default camera looks from z =
// -10 towards +z, so an item at z = 0 is 10 units away.
class OffscreenRendererTest : public ::testing::Test {
protected:
    // 90 x 160 pixels show the 1080 x 1920 canvas at 1/12 scale, with no bars.
    OffscreenRendererTest() : renderer(90, 160) { list.clearColor = {0.1f, 0.2f, 0.3f, 1.0f}; }

    void AddSquare(float side, glm::vec3 at, glm::vec4 color, int order = 0) {
        // The item gets the address of the mesh itself, not of the slot in the vector, so it stays
        // valid when the vector grows.
        meshes.push_back(Shapes::Share(Shapes::Rect(side, side)));
        WorldItem item;
        item.mesh = meshes.back().get();
        item.model = glm::translate(glm::mat4(1.0f), at);
        item.color = color;
        item.depth = at.z;
        item.sortingOrder = order;
        list.world.push_back(item);
    }
    static ScreenItem Box(ScreenItem::Kind kind, glm::vec2 position, glm::vec2 size, glm::vec4 color) {
        ScreenItem item;
        item.kind = kind;
        item.position = position;
        item.size = size;
        item.color = color;
        return item;
    }
    static ScreenItem Label(std::string text, glm::vec2 position, glm::vec2 size, TextAlign align) {
        ScreenItem item = Box(ScreenItem::Kind::Text, position, size, glm::vec4(1.0f));
        item.text = std::move(text);
        item.fontSize = 160.0f;
        item.align = align;
        return item;
    }
    OffscreenRenderer renderer;
    DrawList list;
    std::vector<MeshRef> meshes;
};

} // namespace

// Probes at 0.8 and 1.3 times the half side, 11 and 18 pixels from the centre, leave room for
// rounding at the edge near 13.9.
TEST_F(OffscreenRendererTest, ClearColourAndACentredSquare) {
    AddSquare(2.0f, {0, 0, 0}, {1, 0, 0, 1});
    renderer.Render(list);
    const float half = HalfSidePixels(2.0f, 10.0f, 160.0f); // about 13.9 pixels
    EXPECT_PIXEL(renderer, 45, 80, Red);
    EXPECT_PIXEL(renderer, 45 + static_cast<int>(half * 0.8f), 80 - static_cast<int>(half * 0.8f), Red);
    EXPECT_PIXEL(renderer, 45 + static_cast<int>(half * 1.3f), 80, Sky);
    EXPECT_PIXEL(renderer, 0, 0, Sky);
    EXPECT_PIXEL(renderer, 89, 159, Sky);
}

TEST_F(OffscreenRendererTest, FartherItemsLookSmaller) {
    for (float distance : {10.0f, 20.0f, 40.0f}) {
        SCOPED_TRACE("distance " + std::to_string(distance));
        list.world.clear();
        // The camera stands at z = -10, so z = distance - 10 gives the wanted distance. At 40 the
        // half side is about 6.9 pixels, and the probes lie 5 and 9 pixels out, rounded away from
        // the edge.
        AddSquare(4.0f, {0, 0, distance - 10.0f}, {1, 0, 0, 1});
        renderer.Render(list);
        const float half = HalfSidePixels(4.0f, distance, 160.0f);
        EXPECT_PIXEL(renderer, 45 + static_cast<int>(half * 0.85f), 80, Red);
        EXPECT_PIXEL(renderer, 45 + static_cast<int>(std::ceil(half * 1.2f)), 80, Sky);
    }
}

// Greater depth is painted first, then lower sorting order, then earlier place in the list. The
// near square reaches 13.9 pixels from the centre and the far one 2 x 138.6 / 15, about 18.5, so a
// probe 16 pixels out sees the far one alone.
TEST_F(OffscreenRendererTest, FarDrawsBehindNearAndSortingOrderBreaksTies) {
    AddSquare(2.0f, {0, 0, 0}, {0, 0, 1, 1});      // near, listed first
    AddSquare(4.0f, {0, 0, 5}, {0, 1, 0, 1});      // far and larger on screen
    AddSquare(2.0f, {0, -4, 0}, {1, 0, 0, 1}, 2);  // equal depth: higher order on top ...
    AddSquare(2.0f, {0, -4, 0}, {0, 0, 1, 1}, 1);  // ... although listed later
    AddSquare(2.0f, {0, 4, 0}, {1, 0, 0, 1});      // equal depth and order: list order
    AddSquare(2.0f, {0, 4, 0}, {0, 1, 0, 1});
    renderer.Render(list);
    EXPECT_PIXEL(renderer, 45, 80, Blue);
    EXPECT_PIXEL(renderer, 45 + 16, 80, Green) << "the far square shows around the near one";
    // Half of a side of 2 is one unit, so the call gives pixels per unit at this distance: 4 x
    // 13.9 is 55 pixels after truncation. World +y points up while pixel rows count down.
    const int offset = static_cast<int>(4.0f * HalfSidePixels(2.0f, 10.0f, 160.0f));
    EXPECT_PIXEL(renderer, 45, 80 + offset, Red);
    EXPECT_PIXEL(renderer, 45, 80 - offset, Green);
}

TEST_F(OffscreenRendererTest, LargeMeshesPaintTheSameWithOrWithoutTheirSharedBounds) {
    // Enough squares for runs of triangles to be left out by their bounds: a band across the
    // view and far beyond both its sides.
    Mesh band;
    // The centres run from x = -30 to 29.6, while the view at this distance reaches about 3.2
    // units to either side.
    for (int i = 0; i < 150; ++i) {
        Shapes::Append(band, Shapes::Transform(Shapes::Rect(0.3f, 0.3f), {-30.0f + 0.4f * i, 0.25f * (i % 7) - 1.0f}));
    }
    ASSERT_GE(band.indices.size(), Mesh::LargeTriangles * 3);
    auto render = [&](const Mesh& mesh) {
        list.world.clear();
        WorldItem item;
        item.mesh = &mesh;
        // Translucent, so that a triangle painted twice would differ from one painted once.
        item.color = {1, 0, 0, 0.6f};
        list.world.push_back(item);
        renderer.Render(list);
        std::vector<Pixel> pixels;
        for (int y = 0; y < renderer.Height(); ++y) {
            for (int x = 0; x < renderer.Width(); ++x) pixels.push_back(renderer.ReadPixel(x, y));
        }
        return pixels;
    };
    const MeshRef shared = Shapes::Share(band);
    ASSERT_FALSE(shared->runBounds.empty());
    // Compared inside EXPECT_TRUE to keep a failure from printing two lists of 14400 pixels.
    EXPECT_TRUE(render(*shared) == render(band));

    // A part appended to a copy of a shared mesh lands in a run whose old bounds lay off screen.
    Mesh far;
    for (int i = 0; i < 130; ++i) Shapes::Append(far, Shapes::Transform(Shapes::Rect(0.3f, 0.3f), {50.0f + i, 0.0f}));
    // The copy takes over bounds that lie wholly to the right of the view. If Append left them as
    // they were, the new square at the centre would be skipped together with its run.
    Mesh grown = *Shapes::Share(std::move(far));
    Shapes::Append(grown, Shapes::Rect(1.0f, 1.0f));
    render(grown);
    // 60 % red over the clear colour: 0.6 x 255 + 0.4 x 25.5 is 163, 0.4 x 51 is 20 and 0.4 x 76.5
    // is 31.
    EXPECT_EQ(Show(renderer.ReadPixel(45, 80)), Show(Pixel{163, 20, 31, 255}));
}

// A mesh whose indices reach past its vertices, or do not make whole triangles, is left out with
// one log line, in the world (small or large) and on the screen alike; the good ones still show.
TEST_F(OffscreenRendererTest, MeshesWithBrokenIndicesAreLeftOut) {
    Log::Capture log;
    AddSquare(2.0f, {0, 0, 0}, {1, 0, 0, 1});
    Mesh past = Shapes::Rect(3.0f, 3.0f);
    past.indices.back() = static_cast<uint32_t>(past.vertices.size()); // one past the last
    Mesh large;
    for (int i = 0; i < 200; ++i) Shapes::Append(large, Shapes::Rect(0.1f, 0.1f));
    // Puts the bad index inside the mesh, at the start of triangle 100, so checking the first or
    // last triangle would not find it.
    large.indices[300] = 0xFFFFFFFFu;
    Mesh partial = Shapes::Rect(3.0f, 3.0f);
    partial.indices.pop_back();
    for (const Mesh* broken : {&past, &large, &partial}) {
        meshes.push_back(Shapes::Share(*broken));
        WorldItem item;
        item.mesh = meshes.back().get();
        item.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -1.0f)); // in front of the square
        item.color = {0, 0, 1, 1};
        item.depth = -1.0f;
        list.world.push_back(item);
    }
    ScreenItem screen = Box(ScreenItem::Kind::Mesh, {0, 0}, {0, 0}, {0, 1, 0, 1});
    screen.vertices = {{0, 0}, {1080, 0}, {1080, 1920}};
    // With three vertices the highest valid index is 2. Drawn as a triangle to the right-hand
    // corners, this mesh would turn the pixel at (80, 10) green.
    screen.indices = {0, 1, 3};
    list.screen.push_back(screen);
    for (int frame = 0; frame < 3; ++frame) renderer.Render(list);
    EXPECT_PIXEL(renderer, 45, 80, Red);
    EXPECT_PIXEL(renderer, 80, 10, Sky);
    // Four broken meshes over three frames still give a single line.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsPart("do not make whole triangles"));
}

TEST_F(OffscreenRendererTest, CameraPlacementAndTurnMoveTheView) {
    AddSquare(2.0f, {-3, 0, 0}, {1, 0, 0, 1});
    // Five units behind the camera on its axis; projected without regard to its side, it would
    // show at the centre, which is checked to be clear.
    AddSquare(2.0f, {0, 0, -15}, {0, 1, 0, 1}); // behind the camera: not drawn
    list.camera.position = {0.0f, 0.0f, -10.0f};
    list.camera.rotation = Rotation::AboutZ(90.0f); // the camera's up is now world -x
    renderer.Render(list);
    // Three units at 13.9 pixels each, truncated to 41.
    const int offset = static_cast<int>(3.0f * HalfSidePixels(2.0f, 10.0f, 160.0f));
    EXPECT_PIXEL(renderer, 45, 80 - offset, Red) << "world -x appears above the centre";
    EXPECT_PIXEL(renderer, 45, 80, Sky);

    list.camera.rotation = glm::quat(1, 0, 0, 0);
    list.camera.position = {-3.0f, 0.0f, -10.0f};
    renderer.Render(list);
    EXPECT_PIXEL(renderer, 45, 80, Red);
}

TEST_F(OffscreenRendererTest, OtherAspectGetsBarsOfTheBackgroundAndEverythingStaysInside) {
    // The 9:16 canvas becomes 90 x 160 at x 35..124; the bars show the background, without the world.
    OffscreenRenderer wide(160, 160);
    AddSquare(100.0f, {0, 0, 0}, {1, 0, 0, 1}); // covers far more than the view
    list.screen.push_back(Box(ScreenItem::Kind::Rect, {-500, 0}, {2080, 120}, {0, 1, 0, 1}));
    wide.Render(list);
    EXPECT_PIXEL(wide, 10, 80, Sky);
    EXPECT_PIXEL(wide, 34, 5, Sky);
    EXPECT_PIXEL(wide, 150, 80, Sky);
    EXPECT_PIXEL(wide, 35, 80, Red);
    EXPECT_PIXEL(wide, 124, 80, Red);
    EXPECT_PIXEL(wide, 35, 5, Green);
    EXPECT_PIXEL(wide, 125, 5, Sky);

    list.world.clear();
    wide.Render(list);
    EXPECT_PIXEL(wide, 80, 80, Sky);
}

TEST_F(OffscreenRendererTest, ScreenShapesLandAtTheirCanvasPlace) {
    // At 1/12 scale: canvas (120, 240) + (240, 120) covers pixels x 10..29, y 20..29.
    list.screen.push_back(Box(ScreenItem::Kind::Rect, {120, 240}, {240, 120}, {1, 0, 0, 1}));
    list.screen.push_back(Box(ScreenItem::Kind::Circle, {540, 960}, {120, 0}, {0, 1, 0, 1}));
    ScreenItem rounded = Box(ScreenItem::Kind::RoundedRect, {120, 1200}, {600, 360}, {0, 0, 1, 1});
    rounded.cornerRadius = 120.0f;
    list.screen.push_back(rounded);
    // The vertices are canvas coordinates themselves. They land at pixels (50, 140), (80, 140) and
    // (80, 150), so (78, 141) is inside and (52, 148) lies below the slanted edge.
    ScreenItem mesh = Box(ScreenItem::Kind::Mesh, {}, {}, {1, 1, 1, 1});
    mesh.vertices = {{600, 1680}, {960, 1680}, {960, 1800}};
    mesh.indices = {0, 1, 2};
    list.screen.push_back(mesh);
    renderer.Render(list);

    EXPECT_PIXEL(renderer, 20, 25, Red);
    EXPECT_PIXEL(renderer, 32, 25, Sky);
    EXPECT_PIXEL(renderer, 20, 32, Sky);
    EXPECT_PIXEL(renderer, 8, 25, Sky);
    EXPECT_PIXEL(renderer, 45, 80, Green);
    EXPECT_PIXEL(renderer, 45 + 7, 80 - 7, Sky) << "outside the disc, inside its box";
    EXPECT_PIXEL(renderer, 45 + 8, 80, Green);
    EXPECT_PIXEL(renderer, 35, 115, Blue);
    EXPECT_PIXEL(renderer, 10, 100, Sky) << "rounded corner left out";
    EXPECT_PIXEL(renderer, 15, 115, Blue);
    EXPECT_PIXEL(renderer, 78, 141, Pixel(255, 255, 255, 255));
    EXPECT_PIXEL(renderer, 52, 148, Sky);
}

TEST_F(OffscreenRendererTest, RotationAndTranslucency) {
    // A thin bar turned a quarter about its centre stands upright.
    ScreenItem bar = Box(ScreenItem::Kind::Rect, {240, 900}, {600, 120}, {1, 0, 0, 1});
    // Unturned, the bar covers pixels x 20..69, y 75..84. Turned about its centre (45, 80) it
    // covers x 40..49, y 55..104, so (45, 60) gains colour and (25, 80) loses it.
    bar.rotationDegrees = 90.0f;
    list.screen.push_back(bar);
    list.screen.push_back(Box(ScreenItem::Kind::Rect, {0, 0}, {1080, 240}, {1, 1, 1, 0.5f}));
    renderer.Render(list);
    EXPECT_PIXEL(renderer, 45, 60, Red);
    EXPECT_PIXEL(renderer, 25, 80, Sky);
    const Pixel veiled = renderer.ReadPixel(45, 10);
    EXPECT_NEAR(veiled.r, (25 + 255) / 2, 2);
    EXPECT_NEAR(veiled.b, (76 + 255) / 2, 2);
}

TEST_F(OffscreenRendererTest, VertexColoursBlendAcrossAQuadWithoutShowingItsDiagonal) {
    // Two triangles sharing the diagonal from the top left to the bottom right, red at the top,
    // blue at the bottom; at 1/12 scale the quad covers pixels x 10..79, y 20..139.
    ScreenItem quad = Box(ScreenItem::Kind::Mesh, {}, {}, {1, 1, 1, 1});
    quad.vertices = {{120, 240}, {960, 240}, {960, 1680}, {120, 1680}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.vertexColors = {{1, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    list.screen.push_back(quad);
    renderer.Render(list);

    // Rows 20 and 139 are the quad's first and last, almost pure red and blue; row 80 lies
    // halfway, where both channels are near 128.
    const Pixel top = renderer.ReadPixel(45, 20), middle = renderer.ReadPixel(45, 80), bottom = renderer.ReadPixel(45, 139);
    EXPECT_GT(top.r, 250);
    EXPECT_GT(bottom.b, 250);
    EXPECT_NEAR(middle.r, 128, 3);
    EXPECT_NEAR(middle.b, 128, 3);
    EXPECT_EQ(middle.g, 0);
    for (int y = 21; y < 140; y += 17) {
        // The diagonal crosses row y near x = 10 + 70 * (y - 20) / 120.
        const int diagonal = 10 + 70 * (y - 20) / 120;
        const int left = std::max(diagonal - 3, 10), right = std::min(diagonal + 3, 79);
        // Colour depends on the row alone, so pixels on either side of the diagonal, which belong
        // to different triangles, must match exactly.
        EXPECT_EQ(Show(renderer.ReadPixel(left, y)), Show(renderer.ReadPixel(right, y))) << "row " << y;
        EXPECT_EQ(Show(renderer.ReadPixel(10, y)), Show(renderer.ReadPixel(79, y))) << "row " << y;
    }
    EXPECT_PIXEL(renderer, 9, 80, Sky);
    EXPECT_PIXEL(renderer, 80, 80, Sky);
}

TEST_F(OffscreenRendererTest, TranslucentMeshesShadeWithoutSeams) {
    // The game's top shade: black fading from 55 % to nothing, over a half-transparent square
    // whose two triangles must neither overlap nor leave a gap along their diagonal.
    ScreenItem square = Box(ScreenItem::Kind::Mesh, {}, {}, {1, 1, 1, 0.5f});
    square.vertices = {{120, 1080}, {960, 1080}, {960, 1800}, {120, 1800}};
    square.indices = {0, 1, 2, 0, 2, 3};
    list.screen.push_back(square);
    ScreenItem shade = Box(ScreenItem::Kind::Mesh, {}, {}, {1, 1, 1, 1});
    shade.vertices = {{0, 0}, {1080, 0}, {1080, 960}, {0, 960}};
    shade.indices = {0, 1, 2, 0, 2, 3};
    shade.vertexColors = {{0, 0, 0, 0.55f}, {0, 0, 0, 0.55f}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    list.screen.push_back(shade);
    renderer.Render(list);

    const Pixel veiled = renderer.ReadPixel(45, 120);
    for (int y = 91; y < 150; y += 3) {
        // A pixel painted by both triangles would be lighter than its neighbours and one painted
        // by neither would show the clear colour.
        for (int x = 11; x < 80; x += 3) ASSERT_EQ(Show(renderer.ReadPixel(x, y)), Show(veiled)) << "at " << x << ", " << y;
    }
    int previous = -1;
    for (int y = 0; y < 80; y += 8) {
        const int diagonal = 90 * y / 80; // on either side of it
        const Pixel left = renderer.ReadPixel(std::max(diagonal - 4, 0), y);
        const Pixel right = renderer.ReadPixel(std::min(diagonal + 4, 89), y);
        EXPECT_EQ(Show(left), Show(right)) << "row " << y;
        // Blue climbs from about 77 x 0.45 towards 77 as the shade thins out; starting previous at
        // -1 lets the first row pass.
        EXPECT_GT(static_cast<int>(left.b), previous) << "lighter further down, row " << y;
        previous = left.b;
    }
    EXPECT_NEAR(renderer.ReadPixel(45, 0).b, 77 * 0.45, 2);
    EXPECT_PIXEL(renderer, 45, 81, Sky);
}

// The shade at the top of the game's screen is painted a row at a time; it must come out as its two
// triangles paint it, one mesh each, over what lies beneath, for sky colours of several themes, on
// outputs of the canvas's shape and of others (with bars, so within a clip), at other sizes.
TEST(OffscreenRendererGradient, TheTopShadeIsPaintedAsItsTrianglesPaintIt) {
    const glm::vec4 shadeTop{0, 0, 0, 0.55f}, shadeBottom{0, 0, 0, 0};
    ScreenItem shade;
    shade.kind = ScreenItem::Kind::Mesh;
    shade.vertices = {{0, 0}, {1080, 0}, {1080, 520}, {0, 520}};
    shade.indices = {0, 1, 2, 0, 2, 3};
    shade.vertexColors = {shadeTop, shadeTop, shadeBottom, shadeBottom};
    ScreenItem upper = shade, lower = shade;
    upper.vertices = {shade.vertices[0], shade.vertices[1], shade.vertices[2]};
    upper.vertexColors = {shadeTop, shadeTop, shadeBottom};
    upper.indices = {0, 1, 2};
    lower.vertices = {shade.vertices[0], shade.vertices[2], shade.vertices[3]};
    lower.vertexColors = {shadeTop, shadeBottom, shadeBottom};
    lower.indices = {0, 1, 2};
    auto beneath = [](DrawList& list) {
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {100, 40}, {300, 700}, {0.9f, 0.8f, 0.1f, 1.0f}));
        list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {700, 200}, {150, 0}, {1, 1, 1, 0.6f}));
    };
    for (const glm::vec4 sky : {glm::vec4{0.1f, 0.2f, 0.3f, 1}, glm::vec4{0.24f, 0.05f, 0.08f, 1}, glm::vec4{1, 1, 1, 1}}) {
        for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{800, 600}, glm::ivec2{333, 777}, glm::ivec2{97, 1001}}) {
            SCOPED_TRACE("sky " + std::to_string(sky.r) + ", " + std::to_string(size.x) + " x " + std::to_string(size.y));
            DrawList rows, triangles;
            rows.clearColor = triangles.clearColor = sky;
            beneath(rows);
            beneath(triangles);
            rows.screen.push_back(shade);
            triangles.screen.push_back(upper);
            triangles.screen.push_back(lower);
            OffscreenRenderer byRows(size.x, size.y), byTriangles(size.x, size.y);
            byRows.Render(rows);
            byTriangles.Render(triangles);
            int differing = 0, shaded = 0;
            for (int y = 0; y < size.y; ++y) {
                for (int x = 0; x < size.x; ++x) {
                    differing += byRows.ReadPixel(x, y) != byTriangles.ReadPixel(x, y);
                }
            }
            for (int y = 0; y < size.y; ++y) shaded += byRows.ReadPixel(size.x / 2, y) != byRows.ReadPixel(size.x / 2, size.y - 1);
            EXPECT_EQ(differing, 0);
            EXPECT_GT(shaded, 0) << "the shade darkens the top";
        }
    }
}

// Upright rounded rectangles (the HUD's backings) and discs are laid from the spans their drawing
// covered the first time; the pixels must be those of drawing them, at that first frame and the
// next, translucent and opaque, overlapping, cut by the canvas's edge, with a radius too small to
// round and one larger than the shape, on outputs with and without bars. A stamp nobody lays any
// more goes.
TEST(OffscreenRendererShapeStamps, RoundedRectanglesAndDiscsLaidFromStampsMatchTheirDrawing) {
    DrawList list;
    list.clearColor = {0.24f, 0.05f, 0.08f, 1.0f};
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Rect, {100, 40}, {300, 900}, {0.9f, 0.8f, 0.1f, 1.0f}));
    const glm::vec4 backing{0.02f, 0.03f, 0.08f, 0.55f};
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {130, 60}, {820, 150}, backing, 65));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {340.3f, 225.7f}, {400, 150}, backing, 75));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {300, 180}, {310, 96}, backing, 48));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {-40, 1700}, {300, 400}, {1, 1, 1, 1}, 90));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {600, 900}, {200, 120}, {0.3f, 0.9f, 1, 0.4f}, 0.5f));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::RoundedRect, {700, 1200}, {90, 300}, {1, 0.5f, 0, 0.7f}, 500));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {400, 260}, {60, 0}, {1, 1, 1, 0.95f}));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {1050.5f, 700.3f}, {110, 0}, {0.1f, 0.1f, 0.16f, 1}));
    list.screen.push_back(ScreenItem::Shape(ScreenItem::Kind::Circle, {520, 1500}, {3, 0}, {1, 1, 1, 0.5f}));
    for (const glm::ivec2 size : {glm::ivec2{540, 960}, glm::ivec2{800, 600}, glm::ivec2{333, 777}}) {
        OffscreenRenderer stamped(size.x, size.y), drawn(size.x, size.y);
        drawn.SetShapeStamps(false);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y) + ", frame " + std::to_string(frame));
            stamped.Render(list);
            drawn.Render(list);
            int differing = 0;
            for (int y = 0; y < size.y; ++y) {
                for (int x = 0; x < size.x; ++x) differing += stamped.ReadPixel(x, y) != drawn.ReadPixel(x, y);
            }
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(stamped.CachedShapeStampCount(), 9u) << "one stamp a rounded rectangle or disc";
            EXPECT_EQ(drawn.CachedShapeStampCount(), 0u);
        }
    }
    OffscreenRenderer renderer(90, 160);
    renderer.Render(list);
    DrawList plain;
    for (int frame = 0; frame < 89; ++frame) renderer.Render(plain);
    EXPECT_EQ(renderer.CachedShapeStampCount(), 9u);
    renderer.Render(plain);
    EXPECT_EQ(renderer.CachedShapeStampCount(), 0u) << "unused for 90 frames";
}

TEST_F(OffscreenRendererTest, BrokenMeshIsSkippedWithOneLogLine) {
    Log::Capture log;
    // Two vertices with an index of 7, built without Shapes::Share so that the renderer meets a
    // mesh that did not go through it. It is listed before the good square, which must still be
    // drawn.
    auto broken = std::make_shared<Mesh>(Mesh{{{0, 0}, {1, 0}}, {0, 1, 7}, {}, {}, {}, {}});
    meshes.push_back(broken);
    WorldItem item;
    item.mesh = broken.get();
    list.world.push_back(item);
    AddSquare(2.0f, {0, 0, 0}, {1, 0, 0, 1});
    for (int frame = 0; frame < 3; ++frame) renderer.Render(list);
    EXPECT_PIXEL(renderer, 45, 80, Red);
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(OffscreenRendererTest, TextDrawsAlignedInItsBox) {
    OffscreenRenderer big(360, 640); // 1/3 scale: a 160-unit font is about 53 pixels
    // The boxes span canvas x 60 to 1020, pixels 20 to 340 with the middle at 180. The tolerance
    // of 6 allows for the blank margin that glyphs have at their sides.
    list.screen.push_back(Label("Velkar", {60, 150}, {960, 240}, TextAlign::Left));
    list.screen.push_back(Label("Velkar", {60, 600}, {960, 240}, TextAlign::Right));
    list.screen.push_back(Label("Velkar", {60, 1050}, {960, 240}, TextAlign::Center));
    big.Render(list);
    auto lit = [&](int y0, int y1) { return LitColumns(big, 0, y0, 360, y1); };
    const auto left = lit(50, 130), right = lit(200, 280), centre = lit(350, 430);
    ASSERT_GE(left.first, 0) << "no text pixels";
    EXPECT_NEAR(left.first, 20, 6);
    EXPECT_NEAR(right.second, 340, 6);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 180.0, 6.0);
    EXPECT_GT(left.second - left.first, 100) << "six letters at 53 pixels";
    EXPECT_EQ(lit(0, 50).first, -1) << "nothing above the first label";
}

TEST_F(OffscreenRendererTest, TextCacheKeepsWhatIsShownAndForgetsTheRest) {
    list.screen.push_back(Label("Score 1", {0, 0}, {1080, 240}, TextAlign::Center));
    list.screen.push_back(Label("Gems", {0, 300}, {1080, 240}, TextAlign::Center));
    renderer.Render(list);
    renderer.Render(list);
    EXPECT_EQ(renderer.CachedTextCount(), 2u);
    // 398 different scores pass through while the other label stays. The count must stay far below
    // that, yet keep the two texts on show.
    for (int frame = 2; frame < 400; ++frame) {
        list.screen[0].text = "Score " + std::to_string(frame); // a new text every frame
        renderer.Render(list);
    }
    EXPECT_LE(renderer.CachedTextCount(), 100u) << "unused score texts are freed";
    EXPECT_GE(renderer.CachedTextCount(), 2u);
    list.screen.pop_back();
    list.screen[0].text = "Score 1";
    // 200 frames are enough for the removed label and the last of the old scores to be dropped,
    // which leaves the one text still drawn.
    for (int frame = 0; frame < 200; ++frame) renderer.Render(list);
    EXPECT_EQ(renderer.CachedTextCount(), 1u);
}

TEST_F(OffscreenRendererTest, MissingFontsMeanNoTextAndOneLogLine) {
    // Capturing starts before the renderer is made, so a line logged while it looks for fonts
    // counts as well.
    Log::Capture log;
    OffscreenRenderer noFonts(90, 160, "/nonexistent/fonts");
    list.screen.push_back(Label("Velkar", {0, 0}, {1080, 1920}, TextAlign::Center));
    for (int frame = 0; frame < 3; ++frame) noFonts.Render(list);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.ContainsPart("text is not drawn"));
    EXPECT_PIXEL(noFonts, 45, 80, Sky);
}

TEST_F(OffscreenRendererTest, SavesAPng) {
    AddSquare(2.0f, {0, 0, 0}, {1, 0, 0, 1});
    renderer.Render(list);
    const std::string path = ::testing::TempDir() + "velkar_render_test.png";
    ASSERT_TRUE(renderer.SavePng(path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // A PNG file starts with a byte outside ASCII followed by the letters PNG, hence the offset of
    // 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);

    Log::Capture log;
    // A folder that does not exist must lead to false and a log line, not to an exception.
    EXPECT_FALSE(renderer.SavePng("/nonexistent/dir/shot.png"));
    EXPECT_TRUE(log.ContainsPart("Screenshot not written"));
}
