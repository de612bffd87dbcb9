#pragma once
#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

namespace velkar {

// Decides which steering button to hold so the ball follows the road's centre line: pure pursuit
// of a point a little way ahead on the line. It only decides; the caller presses and releases
// the buttons through the same handlers a player's touches use.
class Autopilot {
public:
    // Look-ahead distance in units: LookAheadSeconds of travel at the ball's speed, at least
    // MinLookAhead. Longer looks steadier but cuts corners by about lookAhead^2 / (2 * radius).
    float LookAheadSeconds = 0.17f;
    float MinLookAhead = 0.6f;
    // No button while the aim point lies within this angle of the heading, so the ball rolls
    // straight instead of flicking between left and right on a straight road.
    float DeadBandDegrees = 3.0f;

    // A run of the line's segments, [begin, end) by the index of their first point, with the
    // bounds of every point they touch (points begin to end). Pieces let the search for the
    // nearest segment pass over runs that are too far away to hold it; the answer is the same.
    struct Piece {
        std::size_t begin = 0;
        std::size_t end = 0;
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };

    // -1 hold left, +1 hold right, 0 hold neither. heading is a unit vector; centerLine is the
    // laid road's centre line in world points, in driving order. Fewer than two points: 0.
    // `pieces`, when given, cover every segment once, in order.
    int Steer(glm::vec2 position, glm::vec2 heading, float speed, const std::vector<glm::vec2>& centerLine,
              const std::vector<Piece>& pieces = {}) const;

    // The point the ball aims at, as Steer uses it (the position itself when the line has no length).
    glm::vec2 AimPoint(glm::vec2 position, float speed, const std::vector<glm::vec2>& centerLine,
                       const std::vector<Piece>& pieces = {}) const;
};

} // namespace velkar
