#include "platform/log/Log.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/Shapes.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;

namespace {

const glm::u8vec4 Clear{13, 20, 51, 255}; // (0.05, 0.08, 0.2), rounded

// A sky of 7 x 7 stars 1.2 units apart, discs and sparkles of several sizes and a few turned
// wedges, the middle star too large for a stamp; sized for a 360 x 640 output with the layer 20
// units away.
Mesh Sky(float size = 1.0f) {
    const PieceShapeRef sparkle = Shapes::Piece(Shapes::Star(4, 0.35f, 1.4f), 4);
    const PieceShapeRef disc = Shapes::Piece(Shapes::Circle(0.5f, 6), 6);
    const PieceShapeRef wedge = Shapes::Piece(Shapes::Polygon({{0.0f, 1.0f}, {-0.4f, -0.6f}, {0.5f, -0.2f}}), 1);
    Mesh sky;
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 7; ++column) {
            const int k = row * 7 + column;
            const glm::vec2 at(1.2f * static_cast<float>(column - 3) + 0.05f * static_cast<float>(k % 3),
                               1.2f * static_cast<float>(row - 3) - 0.04f * static_cast<float>(k % 4));
            const bool isSparkle = k % 3 == 0;
            const float scale = (k == 24 ? 4.0f : 1.0f) * size * (isSparkle ? 0.12f + 0.03f * static_cast<float>(k % 4)
                                                  : 0.15f + 0.05f * static_cast<float>(k % 5));
            if (k % 7 == 0 && k != 21) {
                Shapes::AppendPiece(sky, wedge, at, 2.0f * scale, 30.0f + 10.0f * static_cast<float>(k));
            } else {
                Shapes::AppendPiece(sky, isSparkle ? sparkle : disc, at, scale);
            }
        }
    }
    return sky;
}

Mesh WithoutPieces(Mesh mesh) {
    mesh.pieces.clear();
    mesh.shapes.clear();
    return mesh;
}

struct View {
    float cameraDegrees = 0.0f; // about the view axis
    glm::mat4 model{1.0f};
};

DrawList Frame(const Mesh& mesh, const View& view, glm::vec4 color = {0.8f, 0.9f, 1.0f, 0.7f}) {
    DrawList list;
    list.clearColor = {0.05f, 0.08f, 0.2f, 1.0f};
    list.canvasSize = {1080.0f, 1920.0f};
    list.camera.rotation = glm::angleAxis(glm::radians(view.cameraDegrees), glm::vec3(0.0f, 0.0f, 1.0f));
    WorldItem item;
    item.mesh = &mesh;
    item.model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 10.0f)) * view.model;
    item.color = color;
    item.depth = 10.0f;
    list.world.push_back(item);
    return list;
}

struct Image {
    int width = 0, height = 0;
    std::vector<glm::u8vec4> pixels;
    glm::u8vec4 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    bool Lit(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && At(x, y) != Clear; }
};

Image Render(OffscreenRenderer& renderer, const DrawList& list) {
    renderer.Render(list);
    Image image{renderer.Width(), renderer.Height(), {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(renderer.ReadPixel(x, y));
    }
    return image;
}

struct Blob {
    int minX, minY, maxX, maxY;
    glm::vec2 sum{0.0f};
    int count = 0;
};

// The separate stars of an image, each a group of lit pixels less than three pixels apart (the
// tips of a small sparkle need not touch its middle).
std::vector<Blob> Blobs(const Image& image) {
    std::vector<int> seen(image.pixels.size(), 0);
    std::vector<Blob> blobs;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!image.Lit(x, y) || seen[static_cast<std::size_t>(y * image.width + x)]) continue;
            Blob blob{x, y, x, y};
            std::vector<glm::ivec2> stack{{x, y}};
            seen[static_cast<std::size_t>(y * image.width + x)] = 1;
            while (!stack.empty()) {
                const glm::ivec2 p = stack.back();
                stack.pop_back();
                blob.sum += glm::vec2(p) + 0.5f;
                ++blob.count;
                blob.minX = std::min(blob.minX, p.x), blob.maxX = std::max(blob.maxX, p.x);
                blob.minY = std::min(blob.minY, p.y), blob.maxY = std::max(blob.maxY, p.y);
                for (int dy = -3; dy <= 3; ++dy) {
                    for (int dx = -3; dx <= 3; ++dx) {
                        const glm::ivec2 q = p + glm::ivec2(dx, dy);
                        if (!image.Lit(q.x, q.y) || seen[static_cast<std::size_t>(q.y * image.width + q.x)]) continue;
                        seen[static_cast<std::size_t>(q.y * image.width + q.x)] = 1;
                        stack.push_back(q);
                    }
                }
            }
            blobs.push_back(blob);
        }
    }
    return blobs;
}

std::string Describe(const View& view) {
    return "camera turned " + std::to_string(view.cameraDegrees) + " degrees";
}

} // namespace

// Laid as stamps, every star of a layer lands within a pixel of where its triangles put it, about
// as large and in the same colour, upright, turned with the camera and nearer or farther.
TEST(StampedPieces, PaintWhereTheirTrianglesWould) {
    const Mesh stamped = Sky(), triangles = WithoutPieces(Sky());
    const View views[] = {{0.0f, glm::mat4(1.0f)},
                          {17.0f, glm::mat4(1.0f)},
                          {-100.0f, glm::mat4(1.0f)},
                          {33.0f, glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(40.0f), {0, 0, 1}), {1.3f, 1.3f, 1.0f})},
                          {180.0f, glm::scale(glm::mat4(1.0f), {0.8f, -0.8f, 1.0f})}};
    for (const View& view : views) {
        SCOPED_TRACE(Describe(view));
        OffscreenRenderer withStamps(360, 640), withTriangles(360, 640);
        const Image a = Render(withStamps, Frame(stamped, view));
        const Image b = Render(withTriangles, Frame(triangles, view));
        EXPECT_GT(withStamps.CachedStampCount(), 5u) << "the stars were laid as stamps";
        EXPECT_EQ(withTriangles.CachedStampCount(), 0u);

        const std::vector<Blob> stars = Blobs(b);
        ASSERT_EQ(stars.size(), 49u) << "every star apart from the others";
        int litA = 0, litB = 0, offByOne = 0, offByTwo = 0;
        for (const Blob& star : stars) {
            Blob near{star.minX, star.minY, star.maxX, star.maxY};
            for (int y = star.minY - 3; y <= star.maxY + 3; ++y) {
                for (int x = star.minX - 3; x <= star.maxX + 3; ++x) {
                    if (!a.Lit(x, y)) continue;
                    near.sum += glm::vec2(x, y) + 0.5f;
                    ++near.count;
                    if (b.Lit(x, y)) {
                        EXPECT_EQ(a.At(x, y), b.At(x, y)) << "colour at " << x << ", " << y;
                    }
                    // How far the nearest pixel its triangles light is: the stamp's outline may
                    // differ by a pixel, from its centre laid on the pixel grid, and by two where
                    // the grid and its quantised size and turn add up, but rarely.
                    int distance = 3;
                    for (int dy = -2; dy <= 2; ++dy) {
                        for (int dx = -2; dx <= 2; ++dx) {
                            if (b.Lit(x + dx, y + dy)) distance = std::min(distance, std::max(std::abs(dx), std::abs(dy)));
                        }
                    }
                    EXPECT_LE(distance, 2) << "a stamp's pixel at " << x << ", " << y;
                    offByOne += distance == 1;
                    offByTwo += distance == 2;
                }
            }
            ASSERT_GT(near.count, 0) << "a star at " << star.minX << ", " << star.minY << " is missing";
            const glm::vec2 placed = near.sum / static_cast<float>(near.count);
            const glm::vec2 exact = star.sum / static_cast<float>(star.count);
            EXPECT_LE(glm::length(placed - exact), 1.0f) << "star at " << exact.x << ", " << exact.y;
            EXPECT_NEAR(near.count, star.count, 4 + star.count / 4) << "star at " << exact.x << ", " << exact.y;
            litA += near.count;
            litB += star.count;
        }
        EXPECT_NEAR(litA, litB, litB / 10);
        EXPECT_LT(offByOne, litA / 5);
        EXPECT_LE(offByTwo, litA / 100);
        int litOverall = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) litOverall += a.Lit(x, y);
        }
        EXPECT_EQ(litOverall, litA) << "nothing lit away from the stars";
    }
}

// Where stamps would be wrong, the pieces are painted as their triangles, pixel for pixel: pieces
// too large for stamps, a layer seen at a slant or stretched one way, and pieces that do not
// cover the mesh (with one log line for those).
TEST(StampedPieces, FallBackToTrianglesWhereStampsWouldBeWrong) {
    Mesh gappy = Sky();
    gappy.pieces.erase(gappy.pieces.begin() + 10);
    struct Case {
        const char* name;
        Mesh mesh;
        View view;
        bool logged;
    };
    const Case cases[] = {
        {"large pieces", Sky(8.0f), {25.0f, glm::mat4(1.0f)}, false},
        {"at a slant", Sky(), {10.0f, glm::rotate(glm::mat4(1.0f), glm::radians(35.0f), {1, 0, 0})}, false},
        {"stretched", Sky(), {0.0f, glm::scale(glm::mat4(1.0f), {1.4f, 1.0f, 1.0f})}, false},
        {"pieces with a gap", gappy, {0.0f, glm::mat4(1.0f)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        const Mesh triangles = WithoutPieces(c.mesh);
        OffscreenRenderer withPieces(360, 640), withTriangles(360, 640);
        const Image a = Render(withPieces, Frame(c.mesh, c.view));
        Render(withPieces, Frame(c.mesh, c.view));
        const Image b = Render(withTriangles, Frame(triangles, c.view));
        int differing = 0, lit = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                differing += a.At(x, y) != b.At(x, y);
                lit += b.Lit(x, y);
            }
        }
        EXPECT_GT(lit, 500);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(log.Count("A mesh's pieces do not cover its triangles in order: it is painted as triangles"),
                  c.logged ? 1u : 0u);
        EXPECT_EQ(withPieces.CachedStampCount(), 0u);
    }
}

namespace {

std::vector<std::string> Texts(const std::vector<Log::Line>& lines) {
    std::vector<std::string> texts;
    for (const Log::Line& line : lines) texts.push_back(line.text);
    return texts;
}

} // namespace

// A shared mesh is painted by what Shapes::Share found out about it once, pixel for pixel and log
// line for log line as the mesh it was made from; a copy, which may be changed, is checked again.
TEST(StampedPieces, SharedMeshesPaintAsTheMeshesTheyWereMadeFrom) {
    Mesh gappy = Sky();
    gappy.pieces.erase(gappy.pieces.begin() + 10);
    Mesh pastTheVertices = Sky();
    pastTheVertices.indices[4] = static_cast<uint32_t>(pastTheVertices.vertices.size());
    struct Case {
        const char* name;
        Mesh mesh;
        bool wholeTriangles, piecesCover;
    };
    const Case cases[] = {
        {"stars", Sky(), true, true},
        {"pieces with a gap", gappy, true, false},
        {"an index past the vertices", pastTheVertices, false, true},
    };
    const View view{0.0f, glm::mat4(1.0f)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRef shared = Shapes::Share(c.mesh);
        ASSERT_TRUE(shared->checks.Known());
        EXPECT_EQ(shared->checks.WholeTriangles(), c.wholeTriangles);
        EXPECT_EQ(shared->checks.PiecesCover(), c.piecesCover);
        OffscreenRenderer fromMesh(360, 640), fromShared(360, 640);
        Log::Capture log;
        const Image a = Render(fromMesh, Frame(c.mesh, view));
        const std::vector<std::string> meshLines = Texts(log.Take());
        const Image b = Render(fromShared, Frame(*shared, view));
        EXPECT_EQ(Texts(log.Take()), meshLines);
        EXPECT_TRUE(a.pixels == b.pixels);
    }

    const MeshRef shared = Shapes::Share(Sky());
    Mesh broken = *shared;
    EXPECT_FALSE(broken.checks.Known());
    broken.indices[0] = static_cast<uint32_t>(broken.vertices.size()) + 7;
    Log::Capture log;
    OffscreenRenderer renderer(360, 640);
    const Image image = Render(renderer, Frame(broken, view));
    EXPECT_EQ(log.Count("A mesh whose indices do not make whole triangles of its vertices is not drawn"), 1u);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) ASSERT_FALSE(image.Lit(x, y)) << "at " << x << ", " << y;
    }
}
