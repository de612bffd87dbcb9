#pragma once
// Lays track module templates on the plane and rolls a ball over them exactly as the ball's own
// per-frame step does, so drivability can be checked without the engine.
#include "scenes/TrackModuleData.h"
#include "track/Autopilot.h"
#include "track/EdgeClearance.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace velkar::testing {

constexpr float BallRadius = 0.3f;
constexpr float TurnRadiusFactor = 20.0f; // degrees per second per unit of speed, halved

struct Ball {
    glm::vec2 position{0.0f};
    glm::vec2 heading{0.0f, 1.0f};
    float speed = 3.0f;

    // One frame: move along the heading from before the turn, then turn while a button is held.
    void Step(float dt, int direction) {
        position += heading * std::clamp(speed * dt, 0.0f, 1.0f);
        if (direction != 0) {
            const float degrees = -static_cast<float>(direction) * 2.0f * speed * TurnRadiusFactor * dt;
            const float a = glm::radians(degrees);
            heading = glm::normalize(glm::vec2(heading.x * std::cos(a) - heading.y * std::sin(a),
                                               heading.x * std::sin(a) + heading.y * std::cos(a)));
        }
    }
};

// Distance from `q` to an open polyline; a line without a segment is infinitely far.
inline float DistanceToPolyline(glm::vec2 q, const std::vector<glm::vec2>& line) {
    if (line.size() < 2) return std::numeric_limits<float>::max();
    return glm::length(q - NearestOnPolyline(q, line, false));
}

inline glm::vec2 Rotate(glm::vec2 v, float degrees) {
    const float a = glm::radians(degrees);
    return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}

// A module as laid: its origin and heading angle in the world, and whether it is mirrored.
struct LaidModule {
    const TrackModuleData* data = nullptr;
    glm::vec2 origin{0.0f};
    float angle = 0.0f; // degrees; 0 heads +y, 90 heads -x
    bool mirrored = false;

    glm::vec2 ToWorld(glm::vec2 local) const {
        if (mirrored) local.x = -local.x;
        return origin + Rotate(local, angle);
    }
    glm::vec2 ToLocal(glm::vec2 world) const {
        glm::vec2 local = Rotate(world - origin, -angle);
        if (mirrored) local.x = -local.x;
        return local;
    }
    glm::vec2 Exit() const { return ToWorld({data->endX, data->endY}); }
    float ExitAngle() const {
        const int turn = data->direction == 1 ? 1 : data->direction == 2 ? -1 : 0;
        return angle + 90.0f * static_cast<float>(mirrored ? -turn : turn);
    }
    glm::vec2 ExitHeading() const { return Rotate({0.0f, 1.0f}, ExitAngle()); }
    std::vector<glm::vec2> World(const std::vector<glm::vec2>& local) const {
        std::vector<glm::vec2> out;
        out.reserve(local.size());
        for (glm::vec2 p : local) out.push_back(ToWorld(p));
        return out;
    }
};

// Modules laid end to end from the origin heading +y, each at the previous one's exit.
class Road {
public:
    void Add(const TrackModuleData& data, bool mirrored) {
        LaidModule m;
        m.data = &data;
        m.mirrored = mirrored;
        if (!modules.empty()) {
            m.origin = modules.back().Exit();
            m.angle = modules.back().ExitAngle();
        }
        modules.push_back(m);
    }

    // Centre line and edges in world points of modules [first, last).
    std::vector<glm::vec2> CenterLine(std::size_t first, std::size_t last) const {
        std::vector<glm::vec2> line;
        for (std::size_t i = first; i < std::min(last, modules.size()); ++i) {
            auto part = modules[i].World(modules[i].data->centerLine);
            line.insert(line.end(), part.begin(), part.end());
        }
        return line;
    }
    std::vector<std::vector<glm::vec2>> Edges(std::size_t first, std::size_t last) const {
        std::vector<std::vector<glm::vec2>> edges;
        for (std::size_t i = first; i < std::min(last, modules.size()); ++i) {
            for (const auto& edge : modules[i].data->edges) edges.push_back(modules[i].World(edge));
        }
        return edges;
    }

    std::vector<LaidModule> modules;
};

// How far past the exit line of a laid module a point lies, along the exit heading.
inline float PastExit(const LaidModule& m, glm::vec2 p) { return glm::dot(p - m.Exit(), m.ExitHeading()); }

struct DriveResult {
    bool finished = false;       // rolled past the exit of the last module checked
    bool exitsInsideRoad = true; // every exit line was crossed between its edges
    float minClearance = std::numeric_limits<float>::max(); // ball centre to the nearest edge
    std::size_t frames = 0;
    std::size_t worstModule = 0;
};

// Rolls the ball under the autopilot until it passes the exit of module `untilModule`. Like the
// game, only modules near the ball are on the road at once (the one it is in, two behind, three
// ahead), which keeps a long chain that loops back on itself from being seen as one road.
inline DriveResult Drive(const Road& road, Ball ball, std::size_t untilModule, float dt,
                         const std::function<void(const Ball&)>& everyFrame = {},
                         const Autopilot& autopilot = Autopilot{}) {
    DriveResult result;
    std::size_t current = 0;
    const float pathLength = 14.0f * static_cast<float>(untilModule + 1); // no template is longer
    const std::size_t maxFrames =
        static_cast<std::size_t>(2.0f * pathLength / std::max(0.1f, ball.speed * dt));
    std::vector<glm::vec2> centre;
    std::vector<std::vector<glm::vec2>> edges;
    std::size_t windowOf = std::numeric_limits<std::size_t>::max();
    while (result.frames < maxFrames) {
        if (windowOf != current) {
            const std::size_t first = current >= 2 ? current - 2 : 0;
            centre = road.CenterLine(first, current + 4);
            // Modules are short, so only the one the ball is in and its neighbours can be near it.
            edges = road.Edges(current > 0 ? current - 1 : 0, current + 2);
            windowOf = current;
        }
        ball.Step(dt, autopilot.Steer(ball.position, ball.heading, ball.speed, centre));
        ++result.frames;
        if (everyFrame) everyFrame(ball);
        for (const auto& edge : edges) {
            const float d = DistanceToPolyline(ball.position, edge);
            if (d < result.minClearance) {
                result.minClearance = d;
                result.worstModule = current;
            }
        }
        const LaidModule& m = road.modules[current];
        if (PastExit(m, ball.position) > 0.0f) {
            const glm::vec2 side = glm::vec2(-m.ExitHeading().y, m.ExitHeading().x);
            if (std::abs(glm::dot(ball.position - m.Exit(), side)) > m.data->width / 2.0f - BallRadius) {
                result.exitsInsideRoad = false;
            }
            if (current == untilModule) {
                result.finished = true;
                break;
            }
            ++current;
        }
    }
    return result;
}

} // namespace velkar::testing
