#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// An arc of `count` points of radius r about the origin, from `from` to `to` radians.
std::vector<glm::vec2> Arc(float r, int count, float from, float to) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < count; ++i) {
        const float a = from + (to - from) * static_cast<float>(i) / static_cast<float>(count - 1);
        points.push_back(r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return points;
}

// A bend of road's edge as the track lays one: a strip with a disc over each end, which the
// strip's translucent colour shows twice where they overlap.
Mesh CappedEdge() {
    const std::vector<glm::vec2> line = Arc(3.0f, 14, -0.3f, 2.2f);
    Mesh edge = Shapes::Strip(line, 0.4f);
    Shapes::Append(edge, Shapes::Transform(Shapes::Circle(0.3f, 12), line.front()));
    Shapes::Append(edge, Shapes::Transform(Shapes::Circle(0.3f, 12), line.back()));
    return edge;
}

struct Placement {
    const char* name;
    glm::mat4 model;
    float cameraDegrees;
};

// `mesh` over a translucent backdrop, 12 units before the camera, in `color`.
DrawList Frame(const Mesh& mesh, const Mesh& backdrop, const Placement& placement, glm::vec4 color) {
    DrawList list;
    list.clearColor = {0.1f, 0.05f, 0.2f, 1.0f};
    list.camera.rotation = glm::angleAxis(glm::radians(placement.cameraDegrees), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::mat4 at = glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, 2.0f});
    list.world.emplace_back(&backdrop, at, glm::vec4(0.3f, 0.8f, 0.4f, 0.5f), 2.0f, 0);
    list.world.emplace_back(&mesh, at * placement.model, color, 2.0f, 1);
    return list;
}

std::vector<glm::u8vec4> Pixels(OffscreenRenderer& renderer, const DrawList& list) {
    renderer.Render(list);
    std::vector<glm::u8vec4> pixels;
    for (int y = 0; y < renderer.Height(); ++y) {
        for (int x = 0; x < renderer.Width(); ++x) pixels.push_back(renderer.ReadPixel(x, y));
    }
    return pixels;
}

} // namespace

// A shared mesh is filled as the region its outline winds round; an unshared copy of it is
// painted triangle by triangle. The two must agree to the bit: bends, holes, overlapping parts
// (laid over twice when translucent), mirrored, turned, seen at a slant, partly off the output
// and clipped by the letterbox of an output of another shape.
TEST(OutlinedMeshes, PaintWhatTheirTrianglesPaint) {
    std::vector<std::pair<const char*, MeshRef>> meshes = {
        {"road bend", Shapes::Share(Shapes::Strip(Arc(2.5f, 20, 0.0f, 3.0f), 1.6f))},
        {"capped edge", Shapes::Share(CappedEdge())},
        {"ring", Shapes::Share(Shapes::Ring(0.8f, 1.9f, 24))},
        {"notched polygon", Shapes::Share(Shapes::Polygon({{-2, -1.5f}, {2, -1.5f}, {2, 1.5f}, {0.3f, 0.2f}, {-0.5f, 1.8f}, {-2.2f, 0.4f}}))},
        {"overlapping discs", Shapes::Share(Shapes::Concat({Shapes::Circle(1.2f, 20), Shapes::Transform(Shapes::Circle(1.0f, 16), {0.9f, 0.4f})}))},
    };
    const Mesh backdrop = Shapes::Rect(3.0f, 5.0f);
    const Placement placements[] = {
        {"upright", glm::mat4(1.0f), 0.0f},
        {"turned under a turned camera", glm::rotate(glm::mat4(1.0f), glm::radians(37.0f), {0, 0, 1}), -21.0f},
        {"mirrored", glm::scale(glm::mat4(1.0f), {-1.0f, 1.0f, 1.0f}), 0.0f},
        {"at a slant", glm::rotate(glm::mat4(1.0f), glm::radians(55.0f), {1, 0, 0}), 8.0f},
        {"partly off the output", glm::translate(glm::mat4(1.0f), {4.1f, -6.3f, 0.0f}), 0.0f},
    };
    const glm::ivec2 outputs[] = {{90, 160}, {150, 110}};
    for (const auto& [name, shared] : meshes) {
        ASSERT_TRUE(shared->checks.Outlined()) << name;
        const Mesh triangles = *shared; // a copy is unchecked, so it is painted as triangles
        for (const Placement& placement : placements) {
            for (const glm::vec4 color : {glm::vec4(0.9f, 0.6f, 0.2f, 1.0f), glm::vec4(0.9f, 0.9f, 1.0f, 0.6f)}) {
                for (const glm::ivec2 output : outputs) {
                    SCOPED_TRACE(std::string(name) + ", " + placement.name + (color.a < 1.0f ? ", translucent" : "") +
                                 ", " + std::to_string(output.x) + " x " + std::to_string(output.y));
                    OffscreenRenderer regions(output.x, output.y), pieces(output.x, output.y), bare(output.x, output.y);
                    const std::vector<glm::u8vec4> filled = Pixels(regions, Frame(*shared, backdrop, placement, color));
                    const std::vector<glm::u8vec4> expected = Pixels(pieces, Frame(triangles, backdrop, placement, color));
                    const std::vector<glm::u8vec4> without = Pixels(bare, Frame(Mesh{}, backdrop, placement, color));
                    int differing = 0, painted = 0;
                    for (std::size_t i = 0; i < expected.size(); ++i) {
                        differing += filled[i] != expected[i];
                        painted += expected[i] != without[i];
                    }
                    EXPECT_EQ(differing, 0);
                    EXPECT_GT(painted, 40) << "the fixture shows";
                }
            }
        }
    }
}

// Sharing finds the outline of meshes whose triangles all turn one way: the edges no neighbour
// runs back along, one left for each triangle more that runs along it one way than the other.
TEST(OutlinedMeshes, SharingFindsTheOutlineOfTrianglesTurningOneWay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh doubled = Shapes::Rect(1.0f, 1.0f);
    doubled.indices.insert(doubled.indices.end(), {0, 1, 2});
    Mesh reversed = Shapes::Rect(1.0f, 1.0f);
    std::swap(reversed.indices[4], reversed.indices[5]);
    Mesh broken = Shapes::Rect(1.0f, 1.0f);
    broken.vertices[2].x = nan;
    Mesh flat = Shapes::Rect(1.0f, 1.0f);
    flat.vertices.push_back({2.0f, 2.0f});
    flat.indices.insert(flat.indices.end(), {0, 0, 4});
    Mesh large;
    for (int i = 0; i < static_cast<int>(Mesh::LargeTriangles); ++i) {
        Shapes::Append(large, Shapes::Transform(Shapes::Rect(0.5f, 0.5f), {static_cast<float>(i), 0.0f}));
    }
    struct Case {
        const char* name;
        Mesh mesh;
        bool outlined;
        std::size_t edges;
    };
    const Case cases[] = {
        {"rectangle", Shapes::Rect(2.0f, 1.0f), true, 4},
        {"strip of 5 points", Shapes::Strip({{0, 0}, {1, 0}, {2, 1}, {2, 2}, {3, 3}}, 0.5f), true, 10},
        {"ring", Shapes::Ring(1.0f, 2.0f, 16), true, 32},
        {"a triangle twice over", doubled, true, 7},
        {"with a degenerate triangle", flat, true, 4},
        {"a triangle turned the other way", reversed, false, 0},
        {"a corner not a number", broken, false, 0},
        {"large", large, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRef shared = Shapes::Share(c.mesh);
        EXPECT_EQ(shared->checks.Outlined(), c.outlined);
        EXPECT_EQ(shared->outline.size(), 2 * c.edges);
    }
}
