/*
 * Checks the road templates first by their geometry and then by driving on them. The geometry
 * tests look at each template alone: its role by place in the list, matching entry and exit,
 * surface, gems and markers. The driving tests lay templates end to end in a Road, let Drive roll
 * a Ball along it, and judge whether it finished and how near it came to an edge. Template
 * coordinates are local, with the entry at the origin and the road setting out towards +y. The
 * tests after the first share one list through Templates.
 */
#include "scenes/RoadDriving.h"
#include "scenes/TrackModuleData.h"

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <random>

using namespace velkar;
using namespace velkar::testing;

namespace {

constexpr float Frame = 1.0f / 60.0f;
// The ball's radius plus 0.1, so that a drive which merely avoids touching an edge is not good
// enough.
constexpr float Clearance = BallRadius + 0.1f;
constexpr float Tolerance = 2e-3f;

const std::vector<TrackModuleData>& Templates() {
    // Loaded on the first call and kept for the whole run, so references into the list stay valid
    // across tests.
    static const std::vector<TrackModuleData> templates = LoadTrackModules();
    return templates;
}

bool InsideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto side = [](glm::vec2 o, glm::vec2 u, glm::vec2 q) {
        return (u.x - o.x) * (q.y - o.y) - (u.y - o.y) * (q.x - o.x);
    };
    // Each value tells on which side of one edge p lies; p is outside only if the signs are mixed,
    // so either winding works and border points count as inside. For (0, 0), (1, 0), (0, 1), the
    // point (0.25, 0.25) gives 0.25, 0.5, 0.25 and is inside, while (1, 1) gives 1, -1, 1 and is
    // outside.
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool anyNegative = d1 < -1e-6f || d2 < -1e-6f || d3 < -1e-6f;
    const bool anyPositive = d1 > 1e-6f || d2 > 1e-6f || d3 > 1e-6f;
    return !(anyNegative && anyPositive);
}

bool OnRoad(const TrackModuleData& m, glm::vec2 p) {
    // Written as i + 2 < size because size - 2 would wrap around on an empty list. Without
    // triangles the answer is false.
    for (std::size_t i = 0; i + 2 < m.roadIndices.size(); i += 3) {
        if (InsideTriangle(p, m.roadVertices[m.roadIndices[i]], m.roadVertices[m.roadIndices[i + 1]],
                           m.roadVertices[m.roadIndices[i + 2]])) {
            return true;
        }
    }
    return false;
}

glm::vec2 ExitHeading(const TrackModuleData& m) {
    return m.direction == 1 ? glm::vec2(-1, 0) : m.direction == 2 ? glm::vec2(1, 0) : glm::vec2(0, 1);
}

bool Touches(const LaidModule& laid, const TrackModuleData::Marker& marker, glm::vec2 ballWorld) {
    // Measures from the ball's centre to the marker's rectangle, in template coordinates. With a
    // marker of size (2.6, 0.4) at (0, 2) and the ball at local (0, 1.7), d is (-1.3, 0.1); the
    // negative part is cut to 0, leaving a distance of 0.1. A centre inside the rectangle gives 0
    // and so touches.
    const glm::vec2 d = glm::abs(laid.ToLocal(ballWorld) - marker.center) - marker.size / 2.0f;
    return glm::length(glm::max(d, glm::vec2(0.0f))) <= BallRadius;
}

} // namespace

TEST(TrackModuleTemplates, ShippedListLoadsWithoutErrorsInItsRoles) {
    engine::Log::Capture capture;
    // Loaded directly instead of through Templates, whose list may already be loaded and would
    // then log nothing into the capture.
    const auto modules = LoadTrackModules();
    for (const auto& line : capture.Lines()) {
        EXPECT_NE(line.level, engine::Log::Level::Error) << line.text;
    }
    // Levels 14 to 17 draw templates 2 to 15, so the pool must reach at least that far.
    ASSERT_GE(modules.size(), 18u);
    ASSERT_EQ(modules[0].markers.size(), 1u);
    EXPECT_EQ(modules[0].markers[0].tag, "Start");
    ASSERT_EQ(modules[1].markers.size(), 1u);
    EXPECT_EQ(modules[1].markers[0].tag, "Finish");
    EXPECT_EQ(modules[2].direction, 0);
    for (std::size_t i = 2; i < modules.size(); ++i) EXPECT_TRUE(modules[i].markers.empty()) << modules[i].name;
    bool left = false, right = false;
    for (const auto& m : modules) {
        left |= m.direction == 1;
        right |= m.direction == 2;
    }
    EXPECT_TRUE(left && right) << "the pool turns both ways";
}

// Any module may follow any other, so each must start and end with the same road cross-section.
TEST(TrackModuleTemplates, EntryAndExitMatchEveryOtherModule) {
    for (const auto& m : Templates()) {
        SCOPED_TRACE(m.name);
        ASSERT_GE(m.edges.size(), 2u);
        const auto& left = m.edges[0];
        const auto& right = m.edges[1];
        const float half = m.width / 2.0f;
        EXPECT_NEAR(m.width, 2.6f, Tolerance);
        EXPECT_NEAR(glm::distance(left.front(), glm::vec2(-half, 0.0f)), 0.0f, Tolerance);
        EXPECT_NEAR(glm::distance(right.front(), glm::vec2(half, 0.0f)), 0.0f, Tolerance);

        const glm::vec2 exit(m.endX, m.endY);
        const glm::vec2 heading = ExitHeading(m);
        // The heading turned a quarter to the left. For a right exit at (2, 3) the heading is (1,
        // 0) and toLeft (0, 1), so with half = 1.3 the left edge must end at (2, 4.3) and the
        // right one at (2, 1.7).
        const glm::vec2 toLeft(-heading.y, heading.x);
        EXPECT_NEAR(glm::distance(left.back(), exit + toLeft * half), 0.0f, Tolerance);
        EXPECT_NEAR(glm::distance(right.back(), exit - toLeft * half), 0.0f, Tolerance);
        EXPECT_NEAR(glm::distance(left.back(), right.back()), m.width, Tolerance);

        // The centre line leaves the way Direction says, so the next module is turned correctly.
        const auto& c = m.centerLine;
        const glm::vec2 lastStep = glm::normalize(c.back() - c[c.size() - 2]);
        // Both vectors have length 1, so 0.999 allows about 2.6 degrees between them.
        EXPECT_GT(glm::dot(lastStep, heading), 0.999f);
        const glm::vec2 firstStep = glm::normalize(c[1] - c[0]);
        EXPECT_GT(firstStep.y, 0.999f);

        float length = 0.0f;
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const float step = glm::distance(c[i], c[i + 1]);
            EXPECT_LE(step, 0.3f);
            length += step;
        }
        EXPECT_LT(length, 14.0f);
    }
}

TEST(TrackModuleTemplates, RoadSurfaceCoversTheRoadAndHoldsTheGems) {
    for (const auto& m : Templates()) {
        SCOPED_TRACE(m.name);
        for (glm::vec2 p : m.centerLine) EXPECT_TRUE(OnRoad(m, p)) << p.x << ", " << p.y;
        // The surface runs a little past the exit so no gap shows where the next module begins.
        EXPECT_TRUE(OnRoad(m, glm::vec2(m.endX, m.endY) + ExitHeading(m) * 0.01f));
        for (std::size_t i = 0; i + 2 < m.roadIndices.size(); i += 3) {
            const glm::vec2 a = m.roadVertices[m.roadIndices[i]];
            const glm::vec2 b = m.roadVertices[m.roadIndices[i + 1]];
            const glm::vec2 c = m.roadVertices[m.roadIndices[i + 2]];
            // This is twice the triangle's area. Its sign depends on the winding, which may be
            // either way.
            EXPECT_GT(std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)), 1e-5f) << "triangle " << i / 3;
        }

        EXPECT_GE(m.gemPositions.size(), 3u);
        EXPECT_LE(m.gemPositions.size(), 6u);
        for (glm::vec2 gem : m.gemPositions) {
            EXPECT_TRUE(OnRoad(m, gem)) << gem.x << ", " << gem.y;
            EXPECT_GE(glm::length(gem), 1.2f) << "the gate stands at the entry";
            for (const auto& edge : m.edges) EXPECT_GE(DistanceToPolyline(gem, edge), 0.45f);
        }
    }
}

TEST(TrackModuleTemplates, StartIsClosedBehindAndMarkersSpanTheRoad) {
    const auto& start = Templates()[0];
    // The side edges begin half a road's width from the origin, so only an edge running across the
    // entry can come this close to it.
    float behind = std::numeric_limits<float>::max();
    for (const auto& edge : start.edges) behind = std::min(behind, DistanceToPolyline({0.0f, 0.0f}, edge));
    EXPECT_LT(behind, Tolerance) << "an edge closes the road behind the ball";
    for (std::size_t i : {0u, 1u}) {
        const auto& marker = Templates()[i].markers.at(0);
        EXPECT_GE(marker.size.x, Templates()[i].width - Tolerance);
        EXPECT_NEAR(marker.center.x, 0.0f, Tolerance);
        // The drives put the ball down at y = 1.5, so a marker starting beyond that plus the
        // radius is not touched before the ball has rolled.
        EXPECT_GT(marker.center.y - marker.size.y / 2.0f, 1.5f + BallRadius);
        EXPECT_LT(marker.center.y + marker.size.y / 2.0f, Templates()[i].endY);
    }
}

// Every template, laid as drawn and mirrored, between two plain straights, driven by the autopilot
// at a slow and a fast pace: the ball never comes near an edge and leaves through the exit.
TEST(TrackModuleDrivability, EveryTemplateBothWaysAtTwoSpeeds) {
    const auto& all = Templates();
    const TrackModuleData& plain = all[2];
    for (std::size_t index = 0; index < all.size(); ++index) {
        for (bool mirrored : {false, true}) {
            for (float speed : {3.0f, 6.0f}) {
                SCOPED_TRACE(all[index].name + (mirrored ? " mirrored" : "") + " at " + std::to_string(speed));
                Road road;
                Ball ball;
                ball.speed = speed;
                // Place of the template under test: 1 behind the plain straight, or 0 for the
                // start. A plain straight follows either way, so module + 1 is the last module
                // laid.
                std::size_t module = 1;
                if (index == 0) {
                    // Nothing comes before the start; the ball is put down a little way in.
                    road.Add(all[0], mirrored);
                    ball.position = {0.0f, 1.5f};
                    module = 0;
                } else {
                    road.Add(plain, false);
                    road.Add(all[index], mirrored);
                    ball.position = {0.0f, 0.3f};
                }
                road.Add(plain, false);
                // Starts out true for a template without markers, which has nothing to touch.
                bool markerTouched = all[index].markers.empty();
                const LaidModule laid = road.modules[module];
                const auto result = Drive(road, ball, module + 1, Frame, [&](const Ball& b) {
                    for (const auto& marker : all[index].markers) markerTouched |= Touches(laid, marker, b.position);
                });
                EXPECT_TRUE(result.finished) << "after " << result.frames << " frames";
                EXPECT_TRUE(result.exitsInsideRoad);
                EXPECT_GT(result.minClearance, Clearance) << "in module " << result.worstModule;
                EXPECT_TRUE(markerTouched);
            }
        }
    }
}

// Pool templates one after another, as the game lays them, at every pace from the first run's to
// a long run's. Mirroring is drawn at random except that the road never turns back towards -y:
// a chain that loops onto itself would put a far module's edge across the road, which says
// nothing about how the modules join.
TEST(TrackModuleDrivability, LongRandomChainsAtPacesUpToEight) {
    const auto& all = Templates();
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        // Leaves out 0 and 1, the start and the finish. Each seed fixes its chain, so a failure
        // can be repeated.
        std::uniform_int_distribution<std::size_t> pick(2, all.size() - 1);
        Road road;
        road.Add(all[0], false);
        for (int i = 0; i < 40; ++i) {
            const TrackModuleData& next = all[pick(random)];
            bool mirrored = random() % 2 == 1;
            const float heading = road.modules.back().ExitAngle();
            const int turn = next.direction == 1 ? 1 : next.direction == 2 ? -1 : 0;
            // Angles are in degrees, left turns count as positive, and mirroring reverses a turn.
            // At heading 90 a left turn would give 180, facing back, so it is mirrored and gives
            // 0. The chain thus keeps to -90, 0 and 90; the extra 0.5 leaves room for rounding.
            if (std::abs(heading + 90.0f * static_cast<float>(mirrored ? -turn : turn)) > 90.5f) mirrored = !mirrored;
            road.Add(next, mirrored);
        }
        // The same road is driven at each pace, always with a new ball, so the results differ by
        // speed alone.
        for (float speed : {3.0f, 4.5f, 6.0f, 8.0f}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " at " + std::to_string(speed));
            Ball ball;
            ball.position = {0.0f, 1.5f};
            ball.speed = speed;
            const auto result = Drive(road, ball, road.modules.size() - 1, Frame);
            EXPECT_TRUE(result.finished) << "after " << result.frames << " frames";
            EXPECT_TRUE(result.exitsInsideRoad);
            const auto* worst = road.modules[result.worstModule].data;
            EXPECT_GT(result.minClearance, Clearance) << "in module " << result.worstModule << " " << worst->name;
        }
    }
}
