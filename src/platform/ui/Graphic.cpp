#include "platform/ui/Graphic.h"

#include "platform/log/Log.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>

namespace engine {
namespace {

struct Area {
    glm::vec2 min;
    glm::vec2 size;
};

Area Square(glm::vec2 min, glm::vec2 size) {
    const float side = std::min(size.x, size.y);
    return {min + (size - glm::vec2(side)) * 0.5f, glm::vec2(side)};
}

} // namespace

bool Graphic::Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const {
    return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
}

bool Image::Hit(glm::vec2 point, glm::vec2 min, glm::vec2 size) const {
    if (shape == Shape::Circle) {
        const float radius = std::min(size.x, size.y) * 0.5f;
        const glm::vec2 d = point - (min + size * 0.5f);
        return d.x * d.x + d.y * d.y <= radius * radius;
    }
    const Area area = preserveAspect ? Square(min, size) : Area{min, size};
    return Graphic::Hit(point, area.min, area.size);
}

void Image::Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    if (color.a <= 0.0f) return;
    if (shape == Shape::Mesh) {
        DrawMesh(list, min, size);
        return;
    }
    ScreenItem item;
    item.color = color;
    if (shape == Shape::Circle) {
        item.kind = ScreenItem::Kind::Circle;
        const float radius = std::min(size.x, size.y) * 0.5f;
        item.position = min + size * 0.5f;
        item.size = glm::vec2(radius);
    } else {
        const Area area = preserveAspect ? Square(min, size) : Area{min, size};
        item.position = area.min;
        item.size = area.size;
        item.cornerRadius = std::clamp(cornerRadius, 0.0f, std::min(area.size.x, area.size.y) * 0.5f);
        item.kind = item.cornerRadius > 0.0f ? ScreenItem::Kind::RoundedRect : ScreenItem::Kind::Rect;
    }
    list.screen.push_back(std::move(item));
}

void Image::DrawMesh(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    const std::size_t vertexCount = unitVertices.size();
    const bool badIndex = std::any_of(indices.begin(), indices.end(), [&](uint32_t i) { return i >= vertexCount; });
    if (indices.size() % 3 != 0 || badIndex) {
        if (!reportedBadMesh_) {
            reportedBadMesh_ = true;
            Log::Error("Image mesh of " + gameObject().name + " has " + std::to_string(indices.size()) +
                       " indices for " + std::to_string(vertexCount) + " vertices; it is not drawn");
        }
        return;
    }
    if (indices.empty()) return;
    const bool perVertex = !vertexColors.empty() && vertexColors.size() == vertexCount;
    if (!vertexColors.empty() && !perVertex && !reportedBadMesh_) {
        reportedBadMesh_ = true;
        Log::Error("Image mesh of " + gameObject().name + " has " + std::to_string(vertexColors.size()) +
                   " vertex colours for " + std::to_string(vertexCount) + " vertices; they are ignored");
    }
    const Area area = preserveAspect ? Square(min, size) : Area{min, size};

    // The draw list colours a mesh as a whole, so a many-coloured picture becomes consecutive runs
    // of triangles of one colour; keeping the runs in order keeps what overlaps what.
    auto triangleColor = [&](std::size_t t) {
        if (!perVertex) return color;
        const glm::vec4 sum = vertexColors[indices[t]] + vertexColors[indices[t + 1]] + vertexColors[indices[t + 2]];
        return color * (sum / 3.0f);
    };
    std::size_t t = 0;
    while (t < indices.size()) {
        const glm::vec4 runColor = triangleColor(t);
        ScreenItem item;
        item.kind = ScreenItem::Kind::Mesh;
        item.color = runColor;
        item.position = area.min;
        item.size = area.size;
        std::vector<int64_t> remap(perVertex ? vertexCount : 0, -1);
        if (!perVertex) {
            item.vertices.reserve(vertexCount);
            for (const glm::vec2& v : unitVertices) item.vertices.push_back(area.min + v * area.size);
            item.indices = indices;
            t = indices.size();
        } else {
            for (; t < indices.size() && triangleColor(t) == runColor; t += 3) {
                for (std::size_t k = 0; k < 3; ++k) {
                    const uint32_t source = indices[t + k];
                    if (remap[source] < 0) {
                        remap[source] = static_cast<int64_t>(item.vertices.size());
                        item.vertices.push_back(area.min + unitVertices[source] * area.size);
                    }
                    item.indices.push_back(static_cast<uint32_t>(remap[source]));
                }
            }
        }
        if (item.color.a > 0.0f) list.screen.push_back(std::move(item));
    }
}

void Text::Draw(DrawList& list, glm::vec2 min, glm::vec2 size) const {
    if (text.empty() || color.a <= 0.0f) return;
    ScreenItem item;
    item.kind = ScreenItem::Kind::Text;
    item.position = min;
    item.size = size;
    item.color = color;
    item.text = text;
    item.fontSize = fontSize;
    item.align = alignment;
    item.bold = bold;
    list.screen.push_back(std::move(item));
}

} // namespace engine
