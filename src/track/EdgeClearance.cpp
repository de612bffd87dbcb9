/*
 * Finds the closest point of a polyline segment by segment, and repeats that search to push a
 * disc's centre away from the line.
 */
#include "track/EdgeClearance.h"

#include <algorithm>

namespace velkar {
namespace {

glm::vec2 NearestOnSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    // Two equal points would make this divide by zero, so t becomes 0 and the result is a.
    const float t = l2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

} // namespace

glm::vec2 NearestOnPolyline(glm::vec2 p, const std::vector<glm::vec2>& line, bool loop) {
    if (line.empty()) return p;
    glm::vec2 best = line.front();
    float bestD2 = glm::dot(p - best, p - best);
    const std::size_t n = line.size();
    // Closing takes three points, as with two the extra segment would retrace the first. A single
    // point yields no segments and remains the answer.
    const std::size_t segments = loop && n >= 3 ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const glm::vec2 q = NearestOnSegment(p, line[i], line[(i + 1) % n]);
        const float d2 = glm::dot(p - q, p - q);
        if (d2 < bestD2) {
            bestD2 = d2;
            best = q;
        }
    }
    return best;
}

glm::vec2 ClearOfPolyline(glm::vec2 centre, glm::vec2 away, float clearance, const std::vector<glm::vec2>& line,
                          bool loop) {
    if (line.empty()) return centre;
    constexpr int Rounds = 6;
    for (int round = 0; round < Rounds; ++round) {
        const glm::vec2 toCentre = centre - NearestOnPolyline(centre, line, loop);
        const float distance = glm::length(toCentre);
        const bool behind = glm::dot(toCentre, away) < 0.0f;
        if (!behind && distance >= clearance) break;
        // With clearance 0.5, a centre 0.2 straight behind the line moves 0.7, and one 0.2 in
        // front moves 0.3.
        centre += away * (behind ? distance + clearance : clearance - distance);
    }
    return centre;
}

} // namespace velkar
