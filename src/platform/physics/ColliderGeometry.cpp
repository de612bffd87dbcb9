/*
 * Turns a collider's settings and its object's transform into shapes in the body's frame, then
 * puts them on the entry's Box2D body. BuildGeometry reduces the transform to an affine map and
 * hands it to the builder for the collider's kind, which returns either a complete geometry or one
 * of kind None with the reason. ApplyGeometry rewrites or recreates the fixtures to match, and
 * None leaves the entry without any. Rotation, scale and mirroring are already in the points, so
 * the body itself must stay unrotated.
 */
#include "platform/physics/ColliderGeometry.h"

#include "platform/runtime/GameObject.h"

#include <cmath>

namespace engine {
namespace {

// The object's world transform restricted to its local x-y plane, projected on the world plane:
// an affine map, so three points of it place every other.
struct PlaneMap {
    // Where the object's local origin lands, measured from the body; the two axes are the images
    // of the local unit vectors.
    b2Vec2 origin;
    b2Vec2 axisX;
    b2Vec2 axisY;

    // With origin (2, 1), axisX (0, 2) and axisY (-2, 0), a quarter turn at scale 2, the point (1,
    // 0.5) lands on (1, 3).
    b2Vec2 operator()(const glm::vec2& p) const {
        return {origin.x + p.x * axisX.x + p.y * axisY.x, origin.y + p.x * axisX.y + p.y * axisY.y};
    }
};

bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The axes are differences between two mapped points, so the object's position cancels out of them
// and only the origin needs the body's position taken off. World z is dropped.
PlaneMap MapOf(const Transform& t, const b2Vec2& bodyOrigin) {
    glm::vec3 points[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    t.TransformPoints(points);
    const glm::vec3& o = points[0];
    const glm::vec3& x = points[1];
    const glm::vec3& y = points[2];
    return {{o.x - bodyOrigin.x, o.y - bodyOrigin.y}, {x.x - o.x, x.y - o.y}, {y.x - o.x, y.y - o.y}};
}

std::string Describe(const Collider2D& collider, const char* kind) {
    return std::string(kind) + " collider on \"" + collider.gameObject().name + "\"";
}

ColliderGeometry Problem(std::string text) {
    ColliderGeometry g;
    g.problem = std::move(text);
    return g;
}

ColliderGeometry Circle(const CircleCollider2D& c, const PlaneMap& map) {
    ColliderGeometry g;
    // A circle cannot become an ellipse here, so the longer axis decides: lengths 2 and 3 turn
    // radius 0.5 into 1.5.
    const float scale = std::max(map.axisX.Length(), map.axisY.Length());
    g.center = map(c.offset);
    g.radius = c.radius * scale;
    if (!Finite(g.center) || !std::isfinite(g.radius)) return Problem(Describe(c, "Circle") + " is not at a finite place");
    if (!(g.radius > 0.0f)) return Problem(Describe(c, "Circle") + " has no radius");
    g.kind = ColliderGeometry::Kind::Circle;
    return g;
}

// Stretches a half side that is too short to make a proper polygon; a zero one takes the
// direction at right angles to the other side.
b2Vec2 Widened(b2Vec2 half, const b2Vec2& other) {
    // This is the limit for a half side, so a full side comes out at twice as much.
    const float shortest = b2_linearSlop;
    const float length = half.Length();
    if (length >= shortest) return half;
    if (length > 0.0f) return (shortest / length) * half;
    const float otherLength = other.Length();
    // With both sides zero there is no direction to take; the zero result then fails the area
    // check in Box.
    if (otherLength <= 0.0f) return {0.0f, 0.0f};
    // Only the direction of the other side counts: (2, 0) gives a half side straight up,
    // b2_linearSlop long.
    return (shortest / otherLength) * b2Vec2(-other.y, other.x);
}

ColliderGeometry Box(const BoxCollider2D& c, const PlaneMap& map) {
    const b2Vec2 center = map(c.offset);
    b2Vec2 halfX = 0.5f * c.size.x * map.axisX;
    b2Vec2 halfY = 0.5f * c.size.y * map.axisY;
    if (!Finite(center) || !Finite(halfX) || !Finite(halfY)) {
        return Problem(Describe(c, "Box") + " is not at a finite place");
    }
    // Both calls take the halves as they were before widening, so neither result depends on the
    // other.
    const b2Vec2 x = Widened(halfX, halfY);
    const b2Vec2 y = Widened(halfY, halfX);
    // Catches sides that are long enough but parallel, as when the object's plane is seen edge-on.
    if (std::fabs(b2Cross(x, y)) < b2_linearSlop * b2_linearSlop) {
        return Problem(Describe(c, "Box") + " has no area");
    }
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Polygon;
    g.center = center;
    // Mirroring reverses the winding; b2PolygonShape::Set sorts the corners out again.
    g.points = {center - x - y, center + x - y, center + x + y, center - x + y};
    return g;
}

ColliderGeometry Edges(const ChainCollider2D& c, const PlaneMap& map) {
    std::vector<b2Vec2> kept;
    kept.reserve(c.points.size());
    for (const glm::vec2& p : c.points) {
        const b2Vec2 w = map(p);
        if (!Finite(w)) return Problem(Describe(c, "Chain") + " has a point that is not finite");
        // Measured from the last point kept, not the last one read, so a run of tiny steps still
        // advances. With a slop of 0.005, points at 0, 0.003 and 0.006 keep the first and the
        // third.
        if (!kept.empty() && b2DistanceSquared(kept.back(), w) < b2_linearSlop * b2_linearSlop) continue;
        kept.push_back(w);
    }
    // A loop whose list repeats its first point at the end would otherwise get a closing segment
    // of almost no length.
    if (c.loop && kept.size() >= 3 && b2DistanceSquared(kept.back(), kept.front()) < b2_linearSlop * b2_linearSlop) {
        kept.pop_back();
    }
    if (kept.size() < 2) return Problem(Describe(c, "Chain") + " needs at least two distinct points");
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Edges;
    // Four kept points make three segments, or four as a loop, where the modulo below leads the
    // last one back to the first point. A loop of two points stays one segment, since closing it
    // would only retrace it.
    const std::size_t segments = kept.size() - 1 + ((c.loop && kept.size() >= 3) ? 1 : 0);
    g.points.reserve(2 * segments);
    for (std::size_t i = 0; i < segments; ++i) {
        g.points.push_back(kept[i]);
        g.points.push_back(kept[(i + 1) % kept.size()]);
    }
    return g;
}

b2Shape::Type TypeOf(ColliderGeometry::Kind kind) {
    switch (kind) {
    case ColliderGeometry::Kind::Circle: return b2Shape::e_circle;
    case ColliderGeometry::Kind::Polygon: return b2Shape::e_polygon;
    case ColliderGeometry::Kind::Edges: return b2Shape::e_edge;
    case ColliderGeometry::Kind::None: break;
    }
    // No fixture has this type, so it can never match an existing one.
    return b2Shape::e_typeCount;
}

std::size_t FixtureCount(const ColliderGeometry& g) {
    switch (g.kind) {
    case ColliderGeometry::Kind::None: return 0;
    case ColliderGeometry::Kind::Edges: return g.points.size() / 2;
    default: return 1;
    }
}

// The casts are unchecked: the shape must already be of the type TypeOf gives for this kind. Only
// edges use the index, where segment 2 reads points 4 and 5.
void Rewrite(b2Shape& shape, const ColliderGeometry& g, std::size_t index) {
    switch (g.kind) {
    case ColliderGeometry::Kind::Circle: {
        auto& circle = static_cast<b2CircleShape&>(shape);
        circle.m_p = g.center;
        circle.m_radius = g.radius;
        break;
    }
    case ColliderGeometry::Kind::Polygon:
        static_cast<b2PolygonShape&>(shape).Set(g.points.data(), static_cast<int32>(g.points.size()));
        break;
    case ColliderGeometry::Kind::Edges:
        // Two-sided: Box2D's chains only collide from one side, and a mirrored module flips it.
        static_cast<b2EdgeShape&>(shape).SetTwoSided(g.points[2 * index], g.points[2 * index + 1]);
        break;
    case ColliderGeometry::Kind::None: break;
    }
}

b2Fixture* Create(ColliderEntry& entry, const ColliderGeometry& g, std::size_t index) {
    // These can live on the stack because CreateFixture clones the shape it is given.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2Shape* shape = nullptr;
    switch (g.kind) {
    case ColliderGeometry::Kind::Circle: shape = &circle; break;
    case ColliderGeometry::Kind::Polygon: shape = &polygon; break;
    case ColliderGeometry::Kind::Edges: shape = &edge; break;
    case ColliderGeometry::Kind::None: return nullptr;
    }
    Rewrite(*shape, g, index);
    b2FixtureDef def;
    def.shape = shape;
    // No density keeps a moving body's centre at its origin; no friction keeps a sweep along a
    // wall at its full length, so triggers further along are still found.
    def.density = 0.0f;
    def.friction = 0.0f;
    def.restitution = 0.0f;
    // EntryOf reads this back in the contact callbacks, so the entry must keep its address as long
    // as the fixture exists.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&entry);
    return entry.body->CreateFixture(&def);
}

} // namespace

ColliderGeometry BuildGeometry(const Collider2D& collider, const b2Vec2& origin) {
    const PlaneMap map = MapOf(collider.transform(), origin);
    if (auto* circle = collider.As<CircleCollider2D>()) return Circle(*circle, map);
    if (auto* box = collider.As<BoxCollider2D>()) return Box(*box, map);
    if (auto* chain = collider.As<ChainCollider2D>()) return Edges(*chain, map);
    return Problem("Collider on \"" + collider.gameObject().name + "\" is of an unknown kind");
}

void ApplyGeometry(ColliderEntry& entry, const ColliderGeometry& geometry) {
    const std::size_t count = FixtureCount(geometry);
    // Looking at the first fixture is enough, since an entry's fixtures are all made from one
    // geometry. The zero count is tested first so that front() is not called on an empty list.
    const bool reuse = entry.fixtures.size() == count &&
                       (count == 0 || entry.fixtures.front()->GetType() == TypeOf(geometry.kind));
    if (reuse) {
        for (std::size_t i = 0; i < count; ++i) Rewrite(*entry.fixtures[i]->GetShape(), geometry, i);
        return;
    }
    // A chain going from three segments to four comes here, and its touching contacts end with the
    // old fixtures.
    for (b2Fixture* fixture : entry.fixtures) entry.body->DestroyFixture(fixture);
    entry.fixtures.clear();
    entry.fixtures.reserve(count);
    for (std::size_t i = 0; i < count; ++i) entry.fixtures.push_back(Create(entry, geometry, i));
}

} // namespace engine
