#pragma once
#include "platform/render/DrawList.h"

#include <glm/glm.hpp>

#include <initializer_list>
#include <vector>

// Meshes for scene content, in the mesh's own units, centred on the origin unless said otherwise.
// Bad input (too few points, negative sizes) gives an empty mesh and a log line.
namespace engine::Shapes {

// A w x h rectangle.
Mesh Rect(float width, float height);
// A disc of `segments` sides (at least 3), its first corner on +y.
Mesh Circle(float radius, int segments = 32);
// The band between two circles; needs 0 <= inner < outer.
Mesh Ring(float inner, float outer, int segments = 32);
// Any simple polygon, either winding, by ear clipping; repeated and closing points are dropped.
// A self-crossing outline is still filled, with overlaps, after a log line.
Mesh Polygon(const std::vector<glm::vec2>& points);
// A star with `points` tips at `outer` and notches at `inner`, the first tip on +y.
Mesh Star(int points, float inner, float outer);
// A band `width` wide along the polyline, mitred at the joints (mitres limited to 4 x the width).
Mesh Strip(const std::vector<glm::vec2>& polyline, float width);

// The mesh moved by an affine map of the plane (a glm::mat3 acting on (x, y, 1)).
Mesh Transform(const Mesh& mesh, const glm::mat3& affine);
// Scale, then rotate by `degrees` (counter-clockwise), then move by `offset`.
Mesh Transform(const Mesh& mesh, glm::vec2 offset, float degrees = 0.0f, glm::vec2 scale = glm::vec2(1.0f));
glm::mat3 Affine(glm::vec2 offset, float degrees = 0.0f, glm::vec2 scale = glm::vec2(1.0f));
// Every part's triangles in one mesh, in order (later parts paint over earlier ones); a part's
// pieces come along.
Mesh Concat(std::initializer_list<Mesh> parts);
void Append(Mesh& into, const Mesh& part);

// `shape` as a piece that meshes repeat (see Mesh::pieces), about its origin; `symmetry` says how
// many turns of 360 / symmetry degrees leave it looking the same. Null, after a log line, for an
// empty or broken shape.
PieceShapeRef Piece(const Mesh& shape, int symmetry = 1);
// A copy of `shape` scaled by `scale`, turned by `degrees` and moved to `centre` appended to
// `into`'s triangles, and noted as one of its pieces.
void AppendPiece(Mesh& into, const PieceShapeRef& shape, glm::vec2 centre, float scale, float degrees = 0.0f);

// Triangles of a convex outline of `count` points from index `first` on, as a zigzag from the
// first point across to the far side. The software rasteriser walks each triangle's bounding box,
// and these wide, flat triangles waste far less of it than a fan's slivers do.
template <class Index>
void AppendConvexStrip(Index first, Index count, std::vector<Index>& indices) {
    if (count < 3) return;
    Index a = 1, b = count - 1;
    indices.insert(indices.end(), {first, static_cast<Index>(first + 1), static_cast<Index>(first + b)});
    for (bool fromA = true; b - a > 1; fromA = !fromA) {
        if (fromA) {
            indices.insert(indices.end(), {static_cast<Index>(first + a), static_cast<Index>(first + a + 1),
                                           static_cast<Index>(first + b)});
            ++a;
        } else {
            indices.insert(indices.end(), {static_cast<Index>(first + a), static_cast<Index>(first + b - 1),
                                           static_cast<Index>(first + b)});
            --b;
        }
    }
}

// Shared, immutable, as SpriteRenderer::mesh wants it, its checks (Mesh::Checks) worked out.
MeshRef Share(Mesh mesh);
// Whether the mesh's pieces cover its indices as Mesh::Checks::PiecesCover says.
bool PiecesCover(const Mesh& mesh);

// The outline's signed area: positive when counter-clockwise (x right, y up).
float SignedArea(const std::vector<glm::vec2>& points);
// Sum of the triangles' areas.
float Area(const Mesh& mesh);

} // namespace engine::Shapes
