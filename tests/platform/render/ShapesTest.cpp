/*
 * Meshes built by the Shapes functions are checked by measuring them: total area against a value
 * worked out by hand, triangle count, and the positions of chosen vertices. Small helpers test
 * that the index list is sound and that a point lies within an outline. Where input is bad, a log
 * capture opened before the call shows what was reported while the mesh was made. The later tests
 * join meshes and follow how indices, and the notes about copied pieces, shift when one mesh is
 * placed after another.
 */
#include "platform/log/Log.h"
#include "platform/render/Shapes.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace engine;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Counts how often a ray from p towards +x crosses the outline; an odd count means inside,
// whichever way the outline is wound. The comparison of a.y and b.y with p.y treats a corner
// shared by two edges as belonging to one side, so it is not counted twice. It also skips level
// and zero-length edges before the division by b.y - a.y. An empty outline gives false, since the
// loop body never runs.
bool Inside(glm::vec2 p, const std::vector<glm::vec2>& outline) {
    bool inside = false;
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const glm::vec2 a = outline[i], b = outline[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// ASSERT leaves this helper alone, so the calling test carries on after a failure recorded here.
void ExpectWellFormed(const Mesh& mesh) {
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.vertices.size());
}

// Takes the points by value, so the caller's outline keeps its order.
std::vector<glm::vec2> Reversed(std::vector<glm::vec2> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

TEST(Shapes, BasicShapesCoverTheirArea) {
    const float n = 64.0f;
    // The polygon is 64 triangles from the centre with two sides of length 1, which gives 32 *
    // sin(2 * Pi / 64), about 3.1365. Pi itself would be off by about 0.005, far beyond the 1e-4
    // tolerance below.
    const float polygonDisc = 0.5f * n * std::sin(2.0f * Pi / n); // a 64-gon of radius 1
    struct Case {
        const char* name;
        Mesh mesh;
        float area;
        std::size_t triangles;
    };
    // The circle's 62 triangles are its 64 corners less two, so no centre vertex is used. The
    // ring's area is (2 * 2 - 1 * 1) discs, with two triangles for each of 64 segments. The star
    // is ten triangles with sides 0.5 and 1 meeting at 36 degrees, about 1.469 in all.
    const Case cases[] = {
        {"rect", Shapes::Rect(2.0f, 3.0f), 6.0f, 2},
        {"circle", Shapes::Circle(1.0f, 64), polygonDisc, 62},
        {"ring", Shapes::Ring(1.0f, 2.0f, 64), 3.0f * polygonDisc, 128},
        {"star", Shapes::Star(5, 0.5f, 1.0f), 10.0f * 0.5f * 0.5f * std::sin(Pi / 5.0f), 10},
        {"straight strip", Shapes::Strip({{0, 0}, {4, 0}}, 1.0f), 4.0f, 2},
        // Mitred corners make a bent strip exactly width x centre-line length.
        {"bent strip", Shapes::Strip({{0, 0}, {2, 0}, {2, 2}}, 0.5f), 2.0f, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWellFormed(c.mesh);
        EXPECT_NEAR(Shapes::Area(c.mesh), c.area, 1e-4f);
        EXPECT_EQ(c.mesh.indices.size() / 3, c.triangles);
    }
}

TEST(Shapes, ShapesSitWhereExpected) {
    const Mesh rect = Shapes::Rect(2.0f, 4.0f);
    for (glm::vec2 v : rect.vertices) EXPECT_EQ(glm::abs(v), glm::vec2(1.0f, 2.0f));
    const Mesh star = Shapes::Star(4, 0.3f, 1.0f);
    EXPECT_NEAR(star.vertices[1].x, 0.0f, 1e-6f);
    EXPECT_NEAR(star.vertices[1].y, 1.0f, 1e-6f) << "first tip up";
    // Half the width is 0.25, so both mitre points lie 0.25 from the corner (2, 0) along each
    // axis. Vertices 2 and 3 are the pair for the second point, left side before right, so the
    // checks fix the vertex order too.
    const Mesh bent = Shapes::Strip({{0, 0}, {2, 0}, {2, 2}}, 0.5f);
    EXPECT_NEAR(bent.vertices[2].x, 1.75f, 1e-5f); // inside of the left turn
    EXPECT_NEAR(bent.vertices[2].y, 0.25f, 1e-5f);
    EXPECT_NEAR(bent.vertices[3].x, 2.25f, 1e-5f); // mitre point outside
    EXPECT_NEAR(bent.vertices[3].y, -0.25f, 1e-5f);
}

TEST(Shapes, PolygonTriangulatesConcaveOutlinesInEitherWinding) {
    const std::vector<std::vector<glm::vec2>> outlines = {
        {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}},                          // L
        {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1},   // comb
         {1, 1}, {1, 3}, {0, 3}},
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}},                          // points on edges
        {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {0, 0}},                          // arrow, closing repeat
        {{0, 0}, {6, 0}, {6, 6}, {1, 6}, {1, 2}, {4, 2}, {4, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 5}, {5, 5}, {5, 1},
         {0, 1}},                                                                  // spiral
    };
    for (std::size_t k = 0; k < outlines.size(); ++k) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE("outline " + std::to_string(k) + (reversed ? " clockwise" : " counter-clockwise"));
            const std::vector<glm::vec2> outline = reversed ? Reversed(outlines[k]) : outlines[k];
            Log::Capture log;
            const Mesh mesh = Shapes::Polygon(outline);
            ExpectWellFormed(mesh);
            EXPECT_TRUE(log.Lines().empty());
            // SignedArea changes sign with the winding, hence the fabs. For the arrow, the 4 x 4
            // square less a notch of 6 leaves 10.
            EXPECT_NEAR(Shapes::Area(mesh), std::fabs(Shapes::SignedArea(outline)), 1e-4f);
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
                // Matching area alone could hide a triangle outside the outline made up for by a
                // gap inside. The centroid lies strictly within its triangle, so it avoids
                // doubtful answers on the outline's edges.
                const glm::vec2 centroid = (mesh.vertices[mesh.indices[i]] + mesh.vertices[mesh.indices[i + 1]] +
                                            mesh.vertices[mesh.indices[i + 2]]) / 3.0f;
                EXPECT_TRUE(Inside(centroid, outline)) << "triangle " << i / 3 << " lies outside the outline";
            }
        }
    }
}

TEST(Shapes, BadInputGivesEmptyMeshAndALogLine) {
    struct Case {
        const char* name;
        // A function rather than a finished mesh, so that the shape is built after the loop opens
        // its log capture and not while the table is filled.
        Mesh (*make)();
    };
    const Case cases[] = {
        {"two points", [] { return Shapes::Polygon({{0, 0}, {1, 1}, {0, 0}}); }},
        {"collinear", [] { return Shapes::Polygon({{0, 0}, {1, 1}, {2, 2}}); }},
        {"not finite", [] { return Shapes::Polygon({{0, 0}, {1, 0}, {0, NAN}}); }},
        {"negative rect", [] { return Shapes::Rect(-1.0f, 2.0f); }},
        {"inverted ring", [] { return Shapes::Ring(2.0f, 1.0f); }},
        {"zero circle", [] { return Shapes::Circle(0.0f); }},
        {"one-point star", [] { return Shapes::Star(1, 0.5f, 1.0f); }},
        {"strip of one point", [] { return Shapes::Strip({{1, 1}, {1, 1}}, 1.0f); }},
        {"strip without width", [] { return Shapes::Strip({{0, 0}, {1, 0}}, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        const Mesh mesh = c.make();
        EXPECT_TRUE(mesh.indices.empty());
        // Must stop here on a mismatch, because the next line reads the first log entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, Log::Level::Error);
    }
}

TEST(Shapes, SelfCrossingOutlineStillFillsAndSaysSo) {
    Log::Capture log;
    // The corner (1, -1) dips below the base, so the two edges meeting there cross y = 0 at x =
    // 1.75 and x = 0.75.
    const Mesh mesh = Shapes::Polygon({{0, 0}, {4, 0}, {4, 3}, {1, -1}, {0, 3}});
    ExpectWellFormed(mesh);
    EXPECT_FALSE(mesh.indices.empty());
    EXPECT_TRUE(log.ContainsPart("crosses itself"));
}

TEST(Shapes, TransformAndConcatCombineMeshes) {
    const glm::mat3 turn = Shapes::Affine({5.0f, 0.0f}, 90.0f, {2.0f, 1.0f});
    // The third component of 1 lets the move apply. (1, 0) scales to (2, 0), turns to (0, 2) and
    // moves to (5, 2).
    const glm::vec2 moved(turn * glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_NEAR(moved.x, 5.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 2.0f, 1e-5f) << "scale first, then a counter-clockwise quarter turn, then the move";

    const Mesh a = Shapes::Rect(1.0f, 1.0f);
    const Mesh b = Shapes::Transform(Shapes::Circle(1.0f, 8), {10.0f, 0.0f}, 90.0f);
    const Mesh both = Shapes::Concat({a, b});
    ExpectWellFormed(both);
    ASSERT_EQ(both.vertices.size(), a.vertices.size() + b.vertices.size());
    ASSERT_EQ(both.indices.size(), a.indices.size() + b.indices.size());
    const glm::vec2 top = both.vertices[a.vertices.size()];
    EXPECT_NEAR(top.x, 9.0f, 1e-5f) << "the circle's top corner, turned a quarter and moved";
    EXPECT_NEAR(top.y, 0.0f, 1e-5f);
    // Indices of the second mesh are raised by the vertex count of the first; otherwise they would
    // pick corners of the rectangle.
    EXPECT_EQ(both.indices[a.indices.size()], b.indices[0] + a.vertices.size());
    EXPECT_NEAR(Shapes::Area(both), Shapes::Area(a) + Shapes::Area(b), 1e-5f);
}

// Pieces appended to a mesh are its triangles plus a note of which shape they copy where; a mesh
// made of such meshes keeps every note, its shapes once each, and sharing keeps them too.
TEST(Shapes, PiecesNoteTheShapesTheyCopy) {
    const PieceShapeRef disc = Shapes::Piece(Shapes::Circle(2.0f, 6), 6);
    const PieceShapeRef sparkle = Shapes::Piece(Shapes::Star(4, 0.5f, 3.0f), 4);
    ASSERT_TRUE(disc && sparkle);
    // The radius reaches the farthest corner: the sparkle reports its outer 3, not its inner 0.5.
    EXPECT_NEAR(disc->radius, 2.0f, 1e-5f);
    EXPECT_NEAR(sparkle->radius, 3.0f, 1e-5f);
    EXPECT_EQ(sparkle->symmetry, 4);

    Mesh left, right;
    Shapes::AppendPiece(left, disc, {1.0f, 2.0f}, 0.5f);
    Shapes::AppendPiece(left, sparkle, {-3.0f, 0.0f}, 2.0f, 90.0f);
    Shapes::AppendPiece(right, sparkle, {7.0f, 7.0f}, 1.0f);
    const MeshRef both = Shapes::Share(Shapes::Concat({left, Shapes::Rect(1.0f, 1.0f), right}));
    ExpectWellFormed(*both);
    ASSERT_EQ(both->shapes.size(), 2u) << "the sparkle once, though both halves use it";
    ASSERT_EQ(both->pieces.size(), 3u);
    const Mesh::Piece& turned = both->pieces[1];
    EXPECT_EQ(both->shapes[turned.shape], sparkle);
    EXPECT_EQ(turned.degrees, 90.0f);
    // A piece's index range is half open, so one piece's end is the next one's first when nothing
    // lies between them.
    EXPECT_EQ(both->pieces[0].end, turned.first);
    // The first tip, on +y, turned a quarter to -x and scaled: 6 units left of the centre.
    const glm::vec2 tip = both->vertices[both->indices[turned.first + 1]];
    EXPECT_NEAR(tip.x, -9.0f, 1e-4f);
    EXPECT_NEAR(tip.y, 0.0f, 1e-4f);
    const Mesh::Piece& last = both->pieces[2];
    // The rectangle's two triangles take six indices and leave no note, so the ranges of
    // neighbouring pieces may have gaps.
    EXPECT_EQ(last.first, turned.end + 6) << "after the rectangle's triangles, which are no piece";
    EXPECT_EQ(last.end, both->indices.size());
    EXPECT_EQ(both->shapes[last.shape], sparkle);
    EXPECT_EQ(last.centre, glm::vec2(7.0f, 7.0f));
}

TEST(Shapes, BadPiecesAreRefusedWithALogLine) {
    const PieceShapeRef disc = Shapes::Piece(Shapes::Circle(1.0f, 6), 6);
    struct Case {
        const char* name;
        // The lambdas capture nothing so that they convert to plain function pointers; the shape
        // and the target mesh therefore come in as arguments.
        void (*make)(const PieceShapeRef& disc, Mesh& into);
    };
    const Case cases[] = {
        {"empty shape", [](const PieceShapeRef&, Mesh&) { EXPECT_EQ(Shapes::Piece(Mesh{}), nullptr); }},
        {"shape without size", [](const PieceShapeRef&, Mesh&) {
             // All three corners sit on the origin, so the indices are valid but the radius would
             // be zero.
             EXPECT_EQ(Shapes::Piece(Mesh{{{0, 0}, {0, 0}, {0, 0}}, {0, 1, 2}, {}, {}, {}, {}}), nullptr);
         }},
        {"shape with a stray index", [](const PieceShapeRef&, Mesh&) {
             EXPECT_EQ(Shapes::Piece(Mesh{{{0, 0}, {1, 0}, {0, 1}}, {0, 1, 5}, {}, {}, {}, {}}), nullptr);
         }},
        {"no shape", [](const PieceShapeRef&, Mesh& into) { Shapes::AppendPiece(into, nullptr, {0, 0}, 1.0f); }},
        {"no scale", [](const PieceShapeRef& d, Mesh& into) { Shapes::AppendPiece(into, d, {0, 0}, 0.0f); }},
        {"place not finite", [](const PieceShapeRef& d, Mesh& into) { Shapes::AppendPiece(into, d, {NAN, 0}, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Capture log;
        // A fresh mesh for each case, so anything found in it was appended by that case.
        Mesh into;
        c.make(disc, into);
        EXPECT_TRUE(into.indices.empty() && into.pieces.empty());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    Log::Capture log;
    // Unlike the cases above, this input still yields a shape, which is why the result can be
    // dereferenced.
    EXPECT_EQ(Shapes::Piece(Shapes::Circle(1.0f, 6), 0)->symmetry, 1);
    EXPECT_EQ(log.Lines().size(), 1u) << "a symmetry below 1 is taken as none, and said";
}
