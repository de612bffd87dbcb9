/*
 * Builds flat triangle meshes: it turns a few numbers or a list of points into vertices and
 * triangle indices, joins and moves such meshes, and readies a finished one for painting. The
 * makers of basic shapes log an error and return an empty mesh when their input encloses nothing,
 * so a caller still gets a value it can append. Append and AppendPiece grow a mesh in place,
 * shifting indices and piece ranges past what is already there. Share comes last: it works out the
 * run bounds, outline and checks from the final vertices and indices, which nothing here refreshes
 * afterwards.
 */
#include "platform/render/Shapes.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace engine::Shapes {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Positive when b lies counter-clockwise of a, with y up. Of two edges leaving one corner of a
// triangle it is twice the triangle's signed area, which is how the turn tests and area sums below
// use it.
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

bool Finite(const std::vector<glm::vec2>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Consecutive repeats and a last point equal to the first carry no shape.
std::vector<glm::vec2> WithoutRepeats(const std::vector<glm::vec2>& points, bool closed) {
    // Points are compared exactly, so two that differ by a rounding error both stay. A closed
    // outline also loses trailing points equal to its first, but one point is kept even when all
    // are the same, and the callers then reject the count.
    std::vector<glm::vec2> out;
    out.reserve(points.size());
    for (const glm::vec2& p : points) {
        if (out.empty() || p != out.back()) out.push_back(p);
    }
    if (closed) {
        while (out.size() > 1 && out.back() == out.front()) out.pop_back();
    }
    return out;
}

// Inside or on the edge of triangle abc, which turns the way `orientation` (+1 or -1) says.
bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c, float orientation) {
    // Multiplying by the orientation lets one test serve outlines given either way round. The
    // comparisons include zero, so a corner lying just on the edge of a candidate ear counts as
    // inside and stops it from being clipped.
    return orientation * Cross(b - a, p - a) >= 0.0f && orientation * Cross(c - b, p - b) >= 0.0f &&
           orientation * Cross(a - c, p - c) >= 0.0f;
}

// Two edges of the outline that cross properly (touching at an end does not count).
bool CrossesItself(const std::vector<glm::vec2>& outline) {
    // Compares each edge with each later one that is not its neighbour, so the time grows with the
    // square of the corner count. With 5 corners, edge 0 is tried against edges 2 and 3; edge 4
    // meets it at corner 0 and is skipped.
    const std::size_t n = outline.size();
    auto crosses = [](glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        // d1 and d2 tell on which sides of line ab the points c and d lie, d3 and d4 the same for
        // a and b about line cd. Both pairs must have strictly opposite signs, so a zero, meaning
        // a point on the other line, is no crossing.
        const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
        const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
        return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) &&
               ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue; // neighbours through the closing edge
            if (crosses(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n])) return true;
        }
    }
    return false;
}

// Where `shape` is among the mesh's piece shapes, added when it is not yet; meshes use few.
uint32_t ShapeSlot(Mesh& mesh, const PieceShapeRef& shape) {
    // Shapes are only ever added at the end here, so the slot numbers that earlier pieces hold
    // stay right.
    const auto found = std::find(mesh.shapes.begin(), mesh.shapes.end(), shape);
    if (found != mesh.shapes.end()) return static_cast<uint32_t>(found - mesh.shapes.begin());
    mesh.shapes.push_back(shape);
    return static_cast<uint32_t>(mesh.shapes.size() - 1);
}

} // namespace

// Centred on the origin, with both triangles counter-clockwise.
Mesh Rect(float width, float height) {
    Mesh mesh;
    // Written as a negated test so that a NaN size, for which every comparison is false, is
    // refused as well.
    if (!(width > 0.0f && height > 0.0f)) {
        Log::Error("Shapes::Rect: size " + std::to_string(width) + " x " + std::to_string(height) + " is not positive");
        return mesh;
    }
    const float w = width * 0.5f, h = height * 0.5f;
    mesh.vertices = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

// The corners start at the top and go counter-clockwise, with no vertex at the centre. Four
// segments give (0, r), (-r, 0), (0, -r) and (r, 0), up to rounding.
Mesh Circle(float radius, int segments) {
    Mesh mesh;
    if (!(radius > 0.0f)) {
        Log::Error("Shapes::Circle: radius " + std::to_string(radius) + " is not positive");
        return mesh;
    }
    if (segments < 3) {
        Log::Error("Shapes::Circle: " + std::to_string(segments) + " segments is too few; using 3");
        segments = 3;
    }
    mesh.vertices.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float angle = Pi * 0.5f + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
        mesh.vertices.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    AppendConvexStrip<uint32_t>(0, static_cast<uint32_t>(segments), mesh.indices);
    return mesh;
}

// Each step round the ring adds an outer vertex and then an inner one, so step i owns vertices 2i
// and 2i + 1. An inner radius of 0 is allowed; the inner vertices then all fall on the centre and
// half of the triangles have no area.
Mesh Ring(float inner, float outer, int segments) {
    Mesh mesh;
    if (!(inner >= 0.0f && outer > inner)) {
        Log::Error("Shapes::Ring: radii " + std::to_string(inner) + " and " + std::to_string(outer) +
                   " do not make a band (0 <= inner < outer)");
        return mesh;
    }
    if (segments < 3) {
        Log::Error("Shapes::Ring: " + std::to_string(segments) + " segments is too few; using 3");
        segments = 3;
    }
    for (int i = 0; i < segments; ++i) {
        const float angle = 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec2 direction(std::cos(angle), std::sin(angle));
        mesh.vertices.push_back(direction * outer);
        mesh.vertices.push_back(direction * inner);
    }
    const auto n = static_cast<uint32_t>(segments);
    for (uint32_t i = 0; i < n; ++i) {
        // The modulo joins the last step to the first: with 3 segments, i = 2 gives o0 = 4, i0 =
        // 5, o1 = 0 and i1 = 1. Both triangles of a step turn counter-clockwise.
        const uint32_t o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = o1 + 1;
        mesh.indices.insert(mesh.indices.end(), {o0, o1, i0, i0, o1, i1});
    }
    return mesh;
}

// Fills a simple outline, convex or not, by clipping ears: a convex corner whose triangle holds no
// other remaining corner is cut off as a triangle, until three corners are left. The outline may
// run either way round, and the clipped triangles turn the same way as it does.
Mesh Polygon(const std::vector<glm::vec2>& points) {
    Mesh mesh;
    if (!Finite(points)) {
        Log::Error("Shapes::Polygon: a point is not a finite number");
        return mesh;
    }
    std::vector<glm::vec2> outline = WithoutRepeats(points, true);
    if (outline.size() < 3) {
        Log::Error("Shapes::Polygon: needs at least 3 distinct points, got " + std::to_string(outline.size()));
        return mesh;
    }
    const float area = SignedArea(outline);
    glm::vec2 low = outline[0], high = outline[0];
    for (glm::vec2 p : outline) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The threshold grows with the square of the extent because cross products are areas. An
    // outline 10 units across gets 1e-7 * 100 = 1e-5, so the same shape is judged alike at any
    // scale.
    const float extent = std::max(high.x - low.x, high.y - low.y);
    // Turns smaller than this (relative to the outline's size) count as straight.
    const float straight = 1e-7f * extent * extent;
    if (std::fabs(area) <= straight) {
        Log::Error("Shapes::Polygon: the outline encloses no area");
        return mesh;
    }
    const float orientation = area > 0.0f ? 1.0f : -1.0f;
    mesh.vertices = outline;
    const bool crossing = CrossesItself(outline);
    if (crossing) Log::Error("Shapes::Polygon: the outline crosses itself; its fill will overlap");

    // Holds the corners not yet clipped, as indices into the outline. Clipping erases from this
    // list only, never from the mesh's vertices, so indices already written stay valid.
    std::vector<uint32_t> left(outline.size());
    for (uint32_t i = 0; i < left.size(); ++i) left[i] = i;
    // Twice the area of the triangle at corner i, positive where the outline bulges outwards and
    // negative at a notch, whichever way round it was given.
    auto turn = [&](std::size_t i) {
        const std::size_t m = left.size();
        const glm::vec2 a = outline[left[(i + m - 1) % m]], b = outline[left[i]], c = outline[left[(i + 1) % m]];
        return orientation * Cross(b - a, c - b);
    };
    // Only the corners still left can block an ear, since those clipped earlier lie outside the
    // remaining outline. Corners at the same place as one of the ear's own are passed over, or an
    // outline that touches itself there could never be clipped.
    auto isEar = [&](std::size_t i) {
        const std::size_t m = left.size();
        const uint32_t ia = left[(i + m - 1) % m], ib = left[i], ic = left[(i + 1) % m];
        const glm::vec2 a = outline[ia], b = outline[ib], c = outline[ic];
        for (uint32_t other : left) {
            if (other == ia || other == ib || other == ic) continue;
            const glm::vec2 p = outline[other];
            if (p == a || p == b || p == c) continue; // an outline touching itself at a corner
            if (InTriangle(p, a, b, c, orientation)) return false;
        }
        return true;
    };

    std::size_t cursor = 0;
    // Every pass removes exactly one corner or returns, so the loop ends. For a convex square the
    // first pass writes triangle 3, 0, 1 and leaves 1, 2, 3 for the last line.
    while (left.size() > 3) {
        const std::size_t m = left.size();
        bool clipped = false;
        for (std::size_t step = 0; step < m && !clipped; ++step) {
            const std::size_t i = (cursor + step) % m;
            // The cheap turn test goes first, as isEar walks all the remaining corners.
            if (turn(i) <= straight || !isEar(i)) continue;
            mesh.indices.insert(mesh.indices.end(), {left[(i + m - 1) % m], left[i], left[(i + 1) % m]});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase, position i holds the next corner, so the search goes on round the
            // outline instead of starting over at the first corner. The modulo covers the erasure
            // of the last entry: position 4 of 5 gives cursor 0.
            cursor = i % left.size();
            clipped = true;
        }
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            // A point on a straight run adds no triangle; dropping it lets the clipping go on.
            if (std::fabs(turn(i)) <= straight) {
                // The cursor may now point past the end of the list; the next pass takes it modulo
                // the new size.
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
            }
        }
        // Neither an ear nor a straight corner was found. Filling the rest as a fan from its first
        // corner ends the work, though the triangles may overlap or reach outside the outline. A
        // crossing outline was already reported above, so it gets no second message.
        if (!clipped) {
            if (!crossing) Log::Error("Shapes::Polygon: no corner could be clipped; the rest is filled as a fan");
            for (std::size_t i = 1; i + 1 < left.size(); ++i) {
                mesh.indices.insert(mesh.indices.end(), {left[0], left[i], left[i + 1]});
            }
            return mesh;
        }
    }
    // Three corners remain, so corner 1 with its two neighbours is the whole rest; it is left out
    // when it has no area.
    if (std::fabs(turn(1)) > straight) mesh.indices.insert(mesh.indices.end(), {left[0], left[1], left[2]});
    return mesh;
}

// A fan about a centre vertex, index 0, with the rim alternating between the outer and inner
// radius from the top, counter-clockwise. Five points make 10 rim corners 36 degrees apart, and
// the last triangle, k = 9, closes the rim as 0, 10, 1.
Mesh Star(int points, float inner, float outer) {
    Mesh mesh;
    if (points < 2 || !(inner >= 0.0f && outer > 0.0f)) {
        Log::Error("Shapes::Star: " + std::to_string(points) + " points with radii " + std::to_string(inner) +
                   " and " + std::to_string(outer) + " is not a star (2 points or more, radii not negative)");
        return mesh;
    }
    const auto corners = static_cast<uint32_t>(points) * 2;
    mesh.vertices.emplace_back(0.0f, 0.0f);
    for (uint32_t k = 0; k < corners; ++k) {
        const float angle = Pi * 0.5f + Pi * static_cast<float>(k) / static_cast<float>(points);
        const float r = k % 2 == 0 ? outer : inner;
        mesh.vertices.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    for (uint32_t k = 0; k < corners; ++k) mesh.indices.insert(mesh.indices.end(), {0, 1 + k, 1 + (k + 1) % corners});
    return mesh;
}

// Lays a band of constant width along an open line, with a pair of vertices at every point and two
// triangles between neighbouring pairs. The ends are cut square at the first and last point, with
// nothing added beyond them.
Mesh Strip(const std::vector<glm::vec2>& polyline, float width) {
    Mesh mesh;
    if (!Finite(polyline) || !(width > 0.0f)) {
        Log::Error("Shapes::Strip: width " + std::to_string(width) + " or a point is not valid");
        return mesh;
    }
    // Repeats have to go before the normals are taken, since normalising a segment of zero length
    // gives NaN. The line counts as open, so one that returns to its start keeps its last point.
    const std::vector<glm::vec2> line = WithoutRepeats(polyline, false);
    if (line.size() < 2) {
        Log::Error("Shapes::Strip: needs at least 2 distinct points, got " + std::to_string(line.size()));
        return mesh;
    }
    const float half = width * 0.5f;
    auto normal = [&](std::size_t segment) {
        const glm::vec2 d = glm::normalize(line[segment + 1] - line[segment]);
        return glm::vec2(-d.y, d.x);
    };
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec2 offset;
        if (i == 0 || i == n - 1) {
            offset = normal(i == 0 ? 0 : n - 2) * half;
        } else {
            const glm::vec2 before = normal(i - 1), after = normal(i);
            const glm::vec2 sum = before + after;
            // The two unit normals nearly cancel here, so their sum has no dependable direction to
            // normalise.
            if (glm::length(sum) < 1e-4f) {
                offset = before * half; // the line doubles back on itself
            } else {
                const glm::vec2 mitre = glm::normalize(sum);
                // A joint must reach further than half the width for both sides to keep their
                // distance from the line: at a right-angled bend the dot product is about 0.707,
                // so the reach is about 1.41 times half. It grows without bound as the bend
                // sharpens, so it stops at 4 times half, which narrows the band at very sharp
                // bends.
                offset = mitre * std::min(half / glm::dot(mitre, before), 4.0f * half);
            }
        }
        // Left of the line's direction first, then right, so point i owns vertices 2i and 2i + 1,
        // which the index loop below relies on.
        mesh.vertices.push_back(line[i] + offset);
        mesh.vertices.push_back(line[i] - offset);
    }
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const uint32_t l0 = 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        mesh.indices.insert(mesh.indices.end(), {l0, r0, l1, r0, r1, l1});
    }
    return mesh;
}

// Carries over only vertices and indices: the result has no pieces, run bounds or outline, so a
// piece-built mesh loses its pieces here. A transform that mirrors also reverses the way the
// triangles turn.
Mesh Transform(const Mesh& mesh, const glm::mat3& affine) {
    Mesh out;
    out.indices = mesh.indices;
    out.vertices.reserve(mesh.vertices.size());
    for (const glm::vec2& v : mesh.vertices) out.vertices.emplace_back(affine * glm::vec3(v, 1.0f));
    return out;
}

// Scales first, then turns counter-clockwise, then moves. With offset (5, 0), 90 degrees and scale
// 2, the point (1, 0) goes to (2, 0), then (0, 2), and ends at (5, 2).
glm::mat3 Affine(glm::vec2 offset, float degrees, glm::vec2 scale) {
    const float radians = glm::radians(degrees);
    const float c = std::cos(radians), s = std::sin(radians);
    // Columns: the images of x and y, then the translation.
    return glm::mat3(glm::vec3(c * scale.x, s * scale.x, 0.0f), glm::vec3(-s * scale.y, c * scale.y, 0.0f),
                     glm::vec3(offset, 1.0f));
}

Mesh Transform(const Mesh& mesh, glm::vec2 offset, float degrees, glm::vec2 scale) {
    return Transform(mesh, Affine(offset, degrees, scale));
}

// `part` must be a different mesh from `into`, as its arrays are read while those of `into` grow.
// Both bases are taken before anything is added, because they are the shifts for the new indices
// and piece ranges. A part that has triangles but no pieces leaves a gap in the ranges, and
// PiecesCover is then false for the whole mesh.
void Append(Mesh& into, const Mesh& part) {
    const auto base = static_cast<uint32_t>(into.vertices.size());
    const auto firstIndex = static_cast<uint32_t>(into.indices.size());
    for (Mesh::Piece piece : part.pieces) {
        if (piece.shape >= part.shapes.size()) continue; // not a piece the painter could use either
        piece.first += firstIndex;
        piece.end += firstIndex;
        // Slots are numbered per mesh, so the part's slot has to be looked up again among the
        // shapes of `into`.
        piece.shape = ShapeSlot(into, part.shapes[piece.shape]);
        into.pieces.push_back(piece);
    }
    into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
    // No reserve of the exact size: a mesh built from thousands of parts would be copied whole at
    // every one of them instead of growing geometrically.
    for (uint32_t index : part.indices) into.indices.push_back(base + index);
    into.runBounds.clear(); // they described the mesh before this part
}

// Checks and copies a shape so that many placements can refer to it. Its radius is the distance of
// the farthest vertex from the origin, not from the shape's middle, and the origin is also the
// point AppendPiece puts at `centre`. Returns null on bad input, which AppendPiece refuses with a
// log line.
PieceShapeRef Piece(const Mesh& shape, int symmetry) {
    // True for an empty index list too, which is why emptiness is tested separately below.
    const bool indexed = std::all_of(shape.indices.begin(), shape.indices.end(),
                                     [&](uint32_t i) { return i < shape.vertices.size(); });
    if (shape.indices.empty() || shape.indices.size() % 3 != 0 || !indexed || !Finite(shape.vertices)) {
        Log::Error("Shapes::Piece: the shape has no whole triangles of finite points");
        return nullptr;
    }
    if (symmetry < 1) {
        Log::Error("Shapes::Piece: symmetry " + std::to_string(symmetry) + " is below 1; using 1");
        symmetry = 1;
    }
    auto piece = std::make_shared<PieceShape>();
    piece->vertices = shape.vertices;
    piece->indices = shape.indices;
    piece->symmetry = symmetry;
    for (const glm::vec2& v : shape.vertices) piece->radius = std::max(piece->radius, glm::length(v));
    if (!(piece->radius > 0.0f)) {
        Log::Error("Shapes::Piece: the shape has no size");
        return nullptr;
    }
    return piece;
}

// Adds the shape twice over: as ordinary triangles, and as a record of which indices they are and
// how they were placed. The two must describe the same thing, as a painter may use either. Only a
// positive, uniform scale is taken, so a piece is never mirrored or stretched.
void AppendPiece(Mesh& into, const PieceShapeRef& shape, glm::vec2 centre, float scale, float degrees) {
    if (!shape || !(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(degrees) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y)) {
        Log::Error("Shapes::AppendPiece: no shape, or its scale " + std::to_string(scale) + ", turn or place is not valid");
        return;
    }
    const glm::mat3 affine = Affine(centre, degrees, glm::vec2(scale));
    const auto base = static_cast<uint32_t>(into.vertices.size());
    const auto first = static_cast<uint32_t>(into.indices.size());
    for (const glm::vec2& v : shape->vertices) into.vertices.emplace_back(affine * glm::vec3(v, 1.0f));
    for (const uint32_t index : shape->indices) into.indices.push_back(base + index);
    into.runBounds.clear();
    // The range is half-open and its end is read after the indices went in. Two pieces of 6
    // indices in an empty mesh get 0..6 and 6..12, the unbroken sequence PiecesCover asks for.
    into.pieces.push_back({first, static_cast<uint32_t>(into.indices.size()), centre, ShapeSlot(into, shape), scale, degrees});
}

Mesh Concat(std::initializer_list<Mesh> parts) {
    Mesh out;
    for (const Mesh& part : parts) Append(out, part);
    return out;
}

namespace {

// The mesh's outline edges (Mesh::outline) into `edges`; false when its triangles do not all turn
// the same way or a corner is not finite. An edge that two triangles run along the same way stays
// twice, as both hold the points beside it.
bool FindOutline(const Mesh& mesh, std::vector<uint32_t>& edges) {
    // The indices must already be known to be in range and to come in threes, as they are used
    // unchecked. Each false return happens before the first edge is written, so a failure leaves
    // `edges` empty.
    edges.clear();
    float turn = 0.0f;
    struct Edge {
        uint32_t low, high;
        bool forward; // from low to high
    };
    // Each triangle edge is stored with its smaller index first and its direction apart, so that
    // sorting brings both directions of one edge together.
    std::vector<Edge> all;
    all.reserve(mesh.indices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t corners[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
        const glm::vec2 a = mesh.vertices[corners[0]], b = mesh.vertices[corners[1]], c = mesh.vertices[corners[2]];
        const float cross = Cross(b - a, c - a);
        if (!std::isfinite(cross)) return false;
        // A triangle without area winds round nothing; its edges still cancel its neighbours'.
        if (cross != 0.0f) {
            if (turn != 0.0f && (cross > 0.0f) != (turn > 0.0f)) return false;
            turn = cross;
        }
        for (int k = 0; k < 3; ++k) {
            const uint32_t from = corners[k], to = corners[(k + 1) % 3];
            if (from != to) all.push_back({std::min(from, to), std::max(from, to), from < to});
        }
    }
    std::sort(all.begin(), all.end(), [](const Edge& x, const Edge& y) {
        return x.low != y.low ? x.low < y.low : x.high != y.high ? x.high < y.high : x.forward < y.forward;
    });
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i;
        int forward = 0;
        // Triangles turning alike run their common edge in opposite directions, so it sums to 0
        // and drops out. In Rect's 0, 1, 2 and 0, 2, 3 the edge between 0 and 2 cancels, leaving
        // 0-1, 3-0, 1-2 and 2-3. The edges keep their direction but come in sorted order, not as a
        // path round the shape.
        for (; j < all.size() && all[j].low == all[i].low && all[j].high == all[i].high; ++j) forward += all[j].forward ? 1 : -1;
        for (; forward > 0; --forward) edges.insert(edges.end(), {all[i].low, all[i].high});
        for (; forward < 0; ++forward) edges.insert(edges.end(), {all[i].high, all[i].low});
        i = j;
    }
    return true;
}

} // namespace

// Takes the mesh by value and drops any run bounds or outline it came with, so what is stored is
// derived from the vertices and indices as they are now.
MeshRef Share(Mesh mesh) {
    mesh.runBounds.clear();
    mesh.outline.clear();
    const std::size_t runIndices = Mesh::RunTriangles * 3;
    const bool indexed = std::all_of(mesh.indices.begin(), mesh.indices.end(),
                                     [&](uint32_t i) { return i < mesh.vertices.size(); });
    // Bounds are made only when all indices are in range, since the loop reads vertices through
    // them unchecked. The last run may be shorter than the others.
    if (mesh.indices.size() >= Mesh::LargeTriangles * 3 && indexed) {
        for (std::size_t first = 0; first < mesh.indices.size(); first += runIndices) {
            const std::size_t end = std::min(first + runIndices, mesh.indices.size());
            // Starts inside out, so the first vertex sets both corners of the box.
            Mesh::Bounds bounds{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
            for (std::size_t i = first; i < end; ++i) {
                bounds.min = glm::min(bounds.min, mesh.vertices[mesh.indices[i]]);
                bounds.max = glm::max(bounds.max, mesh.vertices[mesh.indices[i]]);
            }
            mesh.runBounds.push_back(bounds);
        }
    }
    // This has to come first in the condition below: FindOutline is then not called on a mesh
    // whose indices it could not follow.
    const bool wholeTriangles = indexed && mesh.indices.size() % 3 == 0;
    // Only meshes painted item by item use an outline; the large ones go by runs and pieces.
    const bool outlined = wholeTriangles && mesh.indices.size() < Mesh::LargeTriangles * 3 &&
                          FindOutline(mesh, mesh.outline);
    if (!outlined) mesh.outline.clear();
    auto shared = std::make_shared<Mesh>(std::move(mesh));
    // The mesh was moved from above, so the pieces are checked on the shared copy.
    shared->checks.Set(wholeTriangles, PiecesCover(*shared), outlined);
    return shared;
}

// The pieces must follow one another in index order from 0 to the end, with no gap or overlap,
// each a whole number of triangles, so that painting the pieces paints all the triangles once. A
// mesh with neither pieces nor indices passes.
bool PiecesCover(const Mesh& mesh) {
    uint32_t next = 0;
    for (const Mesh::Piece& piece : mesh.pieces) {
        const bool valid = piece.first == next && piece.end > piece.first && (piece.end - piece.first) % 3 == 0 &&
                           piece.shape < mesh.shapes.size() && mesh.shapes[piece.shape] &&
                           std::isfinite(piece.centre.x) && std::isfinite(piece.centre.y) && piece.scale > 0.0f &&
                           std::isfinite(piece.scale) && std::isfinite(piece.degrees);
        if (!valid) return false;
        next = piece.end;
    }
    return next == mesh.indices.size();
}

// The shoelace sum over the closed outline, positive when it runs counter-clockwise. The unit
// square from (0, 0) adds 0 + 1 + 1 + 0 = 2, halved to 1. No points give 0, as the loop with its
// modulo is not entered.
float SignedArea(const std::vector<glm::vec2>& points) {
    float twice = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) twice += Cross(points[i], points[(i + 1) % points.size()]);
    return twice * 0.5f;
}

// Adds up the triangles' sizes whichever way they turn, so overlapping ones count more than once.
// An index out of range throws std::out_of_range from at(), and one or two indices left over at
// the end are ignored.
float Area(const Mesh& mesh) {
    float sum = 0.0f;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec2 a = mesh.vertices.at(mesh.indices[i]), b = mesh.vertices.at(mesh.indices[i + 1]),
                        c = mesh.vertices.at(mesh.indices[i + 2]);
        sum += std::fabs(Cross(b - a, c - a)) * 0.5f;
    }
    return sum;
}

} // namespace engine::Shapes
