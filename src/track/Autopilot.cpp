#include "track/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velkar {

namespace {

struct Nearest {
    std::size_t segment = 0;
    float along = 0.0f;
    float distanceSquared = std::numeric_limits<float>::max();
};

// The first of segments [begin, end) closest to `position`, if closer than `best` already is.
void Scan(glm::vec2 position, const std::vector<glm::vec2>& centerLine, std::size_t begin, std::size_t end,
          Nearest& best) {
    for (std::size_t i = begin; i < end; ++i) {
        const glm::vec2 a = centerLine[i];
        const glm::vec2 ab = centerLine[i + 1] - a;
        const float lengthSquared = glm::dot(ab, ab);
        const float t = lengthSquared > 0.0f
                            ? std::clamp(glm::dot(position - a, ab) / lengthSquared, 0.0f, 1.0f)
                            : 0.0f;
        const glm::vec2 offset = position - (a + ab * t);
        const float d = glm::dot(offset, offset);
        if (d < best.distanceSquared) {
            best.distanceSquared = d;
            best.segment = i;
            best.along = t;
        }
    }
}

// Written out per axis: it runs for every piece twice a frame, and glm's per-component calls
// cost several times the arithmetic.
inline float BoundsDistanceSquared(glm::vec2 p, const Autopilot::Piece& piece) {
    const float x = std::max(std::max(piece.min.x - p.x, p.x - piece.max.x), 0.0f);
    const float y = std::max(std::max(piece.min.y - p.y, p.y - piece.max.y), 0.0f);
    return x * x + y * y;
}

inline float Magnitude(glm::vec2 v) { return std::max(std::fabs(v.x), std::fabs(v.y)); }

// The nearest segment, the first one on a tie, as a scan of every segment in order finds it. A
// scan of the piece whose bounds come closest gives a distance the answer cannot exceed; pieces
// whose bounds lie further out than that, by more than rounding could ever make up, cannot hold
// the answer and are passed over.
Nearest FindNearest(glm::vec2 position, const std::vector<glm::vec2>& centerLine,
                    const std::vector<Autopilot::Piece>& pieces) {
    Nearest best;
    if (pieces.empty()) {
        Scan(position, centerLine, 0, centerLine.size() - 1, best);
        return best;
    }
    // The bounds' distances of the first pieces are kept for the second pass.
    constexpr std::size_t Kept = 64;
    std::array<float, Kept> kept;
    std::size_t closest = 0;
    float closestBounds = std::numeric_limits<float>::max();
    float scale = Magnitude(position);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const float d = BoundsDistanceSquared(position, pieces[k]);
        if (k < Kept) kept[k] = d;
        if (d < closestBounds) {
            closestBounds = d;
            closest = k;
        }
        scale = std::max(scale, std::max(Magnitude(pieces[k].min), Magnitude(pieces[k].max)));
    }
    Nearest bound;
    Scan(position, centerLine, pieces[closest].begin, pieces[closest].end, bound);
    // Float rounding moves a computed distance by a few parts in ten million of the coordinates.
    const float slack = 1e-3f + 1e-5f * scale;
    const float reach = std::sqrt(bound.distanceSquared) + slack;
    const float reachSquared = reach * reach;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const float d = k < Kept ? kept[k] : BoundsDistanceSquared(position, pieces[k]);
        if (d > reachSquared) continue;
        if (k == closest) {
            // Scanning it again in order would keep what is best so far unless its own first
            // nearest segment, `bound`, is strictly nearer.
            if (bound.distanceSquared < best.distanceSquared) best = bound;
            continue;
        }
        Scan(position, centerLine, pieces[k].begin, pieces[k].end, best);
    }
    return best;
}

} // namespace

glm::vec2 Autopilot::AimPoint(glm::vec2 position, float speed, const std::vector<glm::vec2>& centerLine,
                              const std::vector<Piece>& pieces) const {
    if (centerLine.size() < 2) return position;

    const Nearest nearest = FindNearest(position, centerLine, pieces);
    const std::size_t segment = nearest.segment;
    const float along = nearest.along;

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

int Autopilot::Steer(glm::vec2 position, glm::vec2 heading, float speed, const std::vector<glm::vec2>& centerLine,
                     const std::vector<Piece>& pieces) const {
    if (centerLine.size() < 2) return 0;
    const glm::vec2 toAim = AimPoint(position, speed, centerLine, pieces) - position;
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
