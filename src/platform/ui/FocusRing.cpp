/*
 * Builds the focus highlight as one mesh item: an outer and an inner rounded outline, sampled
 * point for point alike, are stitched into a closed band of triangles and pushed onto the screen
 * list.
 */
#include "platform/ui/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::FocusRing {
namespace {

constexpr int ArcSegments = 6;

// Points round a rounded rectangle, clockwise on screen from the top-right corner's arc.
void Outline(glm::vec2 min, glm::vec2 size, float radius, std::vector<glm::vec2>& out) {
    const glm::vec2 max = min + size;
    const glm::vec2 centres[4] = {{max.x - radius, min.y + radius}, {max.x - radius, max.y - radius},
                                  {min.x + radius, max.y - radius}, {min.x + radius, min.y + radius}};
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= ArcSegments; ++i) {
            // With y down, corner 0 sweeps from -90 degrees (up) to 0 (right), and each later
            // corner starts a quarter turn on.
            const float angle = std::numbers::pi_v<float> * 0.5f *
                                (static_cast<float>(corner - 1) + static_cast<float>(i) / ArcSegments);
            out.push_back(centres[corner] + radius * glm::vec2(std::cos(angle), std::sin(angle)));
        }
    }
}

} // namespace

void Append(DrawList& list, const RectTransform::Rect& rect, float cornerRadius) {
    const glm::vec2 innerMin = rect.min - glm::vec2(Gap);
    const glm::vec2 innerSize = rect.size + glm::vec2(2.0f * Gap);
    // The radius stops at half the shorter side so the arcs cannot overlap: a 100 by 40 control
    // with radius 30 gives an inner size of 112 by 52, and 36 becomes 26.
    const float innerRadius = std::clamp(cornerRadius + Gap, 0.0f, std::min(innerSize.x, innerSize.y) * 0.5f);
    ScreenItem item;
    item.kind = ScreenItem::Kind::Mesh;
    item.color = Color;
    item.position = innerMin - glm::vec2(Thickness);
    item.size = innerSize + glm::vec2(2.0f * Thickness);
    // The outer outline must go in first: its 28 points take indices 0 to 27, so inner point i is
    // count + i.
    Outline(item.position, item.size, innerRadius + Thickness, item.vertices);
    const auto count = static_cast<uint32_t>(item.vertices.size());
    Outline(innerMin, innerSize, innerRadius, item.vertices);
    for (uint32_t i = 0; i < count; ++i) {
        // The wrap from the last point to the first closes the band.
        const uint32_t next = (i + 1) % count;
        item.indices.insert(item.indices.end(), {i, next, count + i, next, count + next, count + i});
    }
    list.screen.push_back(std::move(item));
}

} // namespace engine::FocusRing
