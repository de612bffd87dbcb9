/*
 * Turns images and labels into screen items and tests whether a point falls on them. Image::Draw
 * chooses a path by shape: a mesh goes to DrawMesh, a circle with a radial fill or a hole goes to
 * DrawArc, and the rest become one primitive item. Image::Hit fits its square or circle into the
 * rectangle the same way as drawing does, so the two must change together.
 */
#include "platform/ui/Graphic.h"

#include "platform/log/Log.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

using Area = RectTransform::Rect;

// Centres the largest square in the rectangle: 200 by 100 at (0, 0) gives side 100 at (50, 0).
Area Square(glm::vec2 min, glm::vec2 size) {
    const float side = std::min(size.x, size.y);
    return {min + (size - glm::vec2(side)) * 0.5f, glm::vec2(side)};
}

} // namespace

bool Graphic::Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const { return Area{min, size}.Contains(point); }

bool Image::Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const {
    if (shape == Shape::Circle) {
        const float radius = std::min(size.x, size.y) * 0.5f;
        const glm::vec2 d = point - (min + size * 0.5f);
        // Comparing squares avoids a root; a point exactly on the rim counts as inside.
        return d.x * d.x + d.y * d.y <= radius * radius;
    }
    const Area area = preserveAspect ? Square(min, size) : Area{min, size};
    return area.Contains(point);
}

void Image::Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    // Alpha is checked here and not in Hit, so an invisible image can still take pointers.
    if (color.a <= 0.0f) return;
    if (shape == Shape::Mesh) {
        DrawMesh(list, min, size);
        return;
    }
    ScreenItem item;
    item.color = color;
    if (shape == Shape::Circle && (radialFill || hollow > 0.0f)) {
        DrawArc(list, min + size * 0.5f, std::min(size.x, size.y) * 0.5f);
        return;
    }
    if (shape == Shape::Circle) {
        item.kind = ScreenItem::Kind::Circle;
        const float radius = std::min(size.x, size.y) * 0.5f;
        // A Circle item carries its centre in position and its radius in size, unlike the other
        // kinds, which carry the top-left corner and the full extent.
        item.position = min + size * 0.5f;
        item.size = glm::vec2(radius);
    } else {
        const Area area = preserveAspect ? Square(min, size) : Area{min, size};
        item.position = area.min;
        item.size = area.size;
        // A radius of 80 on a 200 by 100 area becomes 50; one that clamps to 0 selects the plain
        // Rect kind below.
        item.cornerRadius = std::clamp(cornerRadius, 0.0f, std::min(area.size.x, area.size.y) * 0.5f);
        item.kind = item.cornerRadius > 0.0f ? ScreenItem::Kind::RoundedRect : ScreenItem::Kind::Rect;
    }
    list.screen.push_back(std::move(item));
}

void Image::DrawMesh(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    const std::size_t vertexCount = unitVertices.size();
    // One index out of range, or a count that is not a multiple of three, rejects the whole mesh,
    // so no triangle refers to a missing vertex.
    const bool badIndex = std::any_of(indices.begin(), indices.end(), [&](uint32_t i) { return i >= vertexCount; });
    if (indices.size() % 3 != 0 || badIndex) {
        // Draw can run every frame, so the error is logged once per image; the flag is not cleared
        // if the mesh is changed later.
        if (!reportedBadMesh_) {
            reportedBadMesh_ = true;
            Log::Error("Image mesh of " + gameObject().name + " has " + std::to_string(indices.size()) +
                       " indices for " + std::to_string(vertexCount) + " vertices; it is not drawn");
        }
        return;
    }
    if (indices.empty()) return;
    // A colour count that differs from the vertex count drops the vertex colours, and the mesh is
    // still drawn with the item's colour.
    const bool perVertex = !vertexColors.empty() && vertexColors.size() == vertexCount;
    if (!vertexColors.empty() && !perVertex && !reportedBadColors_) {
        reportedBadColors_ = true;
        Log::Error("Image mesh of " + gameObject().name + " has " + std::to_string(vertexColors.size()) +
                   " vertex colours for " + std::to_string(vertexCount) + " vertices; they are ignored");
    }
    const Area area = preserveAspect ? Square(min, size) : Area{min, size};
    ScreenItem item;
    item.kind = ScreenItem::Kind::Mesh;
    item.color = color;
    item.position = area.min;
    item.size = area.size;
    item.vertices.reserve(vertexCount);
    // Unit point (0.5, 1) in an area at (10, 20) sized 100 by 40 lands at (60, 60).
    for (const glm::vec2& v : unitVertices) item.vertices.push_back(area.min + v * area.size);
    item.indices = indices;
    if (perVertex) item.vertexColors = vertexColors;
    list.screen.push_back(std::move(item));
}

void Image::DrawArc(DrawList& list, glm::vec2 centre, float radius) const {
    // Not-a-number fills nothing, like an empty one.
    const float fill = radialFill ? (fillAmount > 0.0f ? std::min(fillAmount, 1.0f) : 0.0f) : 1.0f;
    // The negated comparison also turns away a radius that is not a number.
    if (fill <= 0.0f || !(radius > 0.0f)) return;
    const float inner = radius * std::clamp(hollow, 0.0f, 1.0f);
    // The segment count follows the sweep to keep the rim equally smooth: a full turn takes 96,
    // half a turn 48, and a sliver at least 2.
    const int segments = std::max(2, static_cast<int>(std::ceil(96.0f * fill)));
    ScreenItem item;
    item.kind = ScreenItem::Kind::Mesh;
    item.color = color;
    // The item's rectangle is that of the full circle, even when only part of it is filled.
    item.position = centre - glm::vec2(radius);
    item.size = glm::vec2(2.0f * radius);
    // y grows downwards, so a growing angle from the top (-pi/2) turns clockwise on screen.
    const float sweep = 2.0f * std::numbers::pi_v<float> * fill * (fillClockwise ? 1.0f : -1.0f);
    // Point i of the sweep at distance r: a clockwise fill of 0.25 starts at the top and ends at
    // the right, angle 0.
    auto at = [&](int i, float r) {
        const float angle = -0.5f * std::numbers::pi_v<float> + sweep * static_cast<float>(i) / static_cast<float>(segments);
        return centre + r * glm::vec2(std::cos(angle), std::sin(angle));
    };
    // Without a hole the shape is a fan. The centre is vertex 0 and the rim starts at 1, hence the
    // i + 1 and i + 2.
    if (inner <= 0.0f) {
        item.vertices.push_back(centre);
        for (int i = 0; i <= segments; ++i) item.vertices.push_back(at(i, radius));
        for (int i = 0; i < segments; ++i) {
            item.indices.insert(item.indices.end(), {0u, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 2)});
        }
    } else {
        for (int i = 0; i <= segments; ++i) {
            item.vertices.push_back(at(i, inner));
            item.vertices.push_back(at(i, radius));
        }
        // Vertices alternate inner and outer, so step i starts at 2 * i; step 0 makes triangles 0,
        // 1, 3 and 0, 3, 2. The extra pair at the end of the sweep means no index has to wrap.
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            const uint32_t a = 2 * i;
            item.indices.insert(item.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
    list.screen.push_back(std::move(item));
}

void Text::Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    if (text.empty() || color.a <= 0.0f) return;
    ScreenItem item = ScreenItem::Label(text, min, size, fontSize, color, alignment, bold);
    item.wrap = wrap;
    item.font = font;
    list.screen.push_back(std::move(item));
}

} // namespace engine
