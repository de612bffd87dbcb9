#include "track/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkar {

glm::vec2 Autopilot::AimPoint(glm::vec2 position, float speed,
                              const std::vector<glm::vec2>& centerLine) const {
    if (centerLine.size() < 2) return position;

    std::size_t segment = 0;
    float along = 0.0f;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 1 < centerLine.size(); ++i) {
        const glm::vec2 a = centerLine[i];
        const glm::vec2 ab = centerLine[i + 1] - a;
        const float lengthSquared = glm::dot(ab, ab);
        const float t = lengthSquared > 0.0f
                            ? std::clamp(glm::dot(position - a, ab) / lengthSquared, 0.0f, 1.0f)
                            : 0.0f;
        const glm::vec2 offset = position - (a + ab * t);
        const float d = glm::dot(offset, offset);
        if (d < best) {
            best = d;
            segment = i;
            along = t;
        }
    }

    float remaining = std::max(MinLookAhead, LookAheadSeconds * std::max(speed, 0.0f));
    glm::vec2 from = glm::mix(centerLine[segment], centerLine[segment + 1], along);
    for (std::size_t i = segment; i + 1 < centerLine.size(); ++i) {
        const glm::vec2 to = centerLine[i + 1];
        const float length = glm::length(to - from);
        if (length > 0.0f && length >= remaining) return from + (to - from) * (remaining / length);
        remaining -= length;
        from = to;
    }
    // Past the end of what is laid: carry on along the last piece that has a direction.
    for (std::size_t i = centerLine.size() - 1; i > 0; --i) {
        const glm::vec2 last = centerLine[i] - centerLine[i - 1];
        const float lastLength = glm::length(last);
        if (lastLength > 0.0f) return from + last * (remaining / lastLength);
    }
    return position; // every point is the same one: there is no way to follow
}

int Autopilot::Steer(glm::vec2 position, glm::vec2 heading, float speed,
                     const std::vector<glm::vec2>& centerLine) const {
    if (centerLine.size() < 2) return 0;
    const glm::vec2 toAim = AimPoint(position, speed, centerLine) - position;
    if (glm::dot(toAim, toAim) < 1e-12f) return 0;
    // Positive angles turn from the heading towards its left, as the game's rotations do.
    const float cross = heading.x * toAim.y - heading.y * toAim.x;
    const float angle = std::atan2(cross, glm::dot(heading, toAim));
    const float deadBand = glm::radians(DeadBandDegrees);
    if (angle > deadBand) return -1;
    if (angle < -deadBand) return +1;
    return 0;
}

} // namespace velkar
