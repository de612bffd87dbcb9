#include "track/Autopilot.h"

#include "scenes/RoadDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using namespace velkar;
using velkar::testing::Ball;

namespace {

std::vector<glm::vec2> StraightUp(float length) {
    std::vector<glm::vec2> line;
    for (float y = 0.0f; y <= length; y += 0.25f) line.push_back({0.0f, y});
    return line;
}

glm::vec2 HeadingAt(float degreesLeftOfUp) {
    const float a = glm::radians(degreesLeftOfUp);
    return {-std::sin(a), std::cos(a)};
}

} // namespace

TEST(Autopilot, PressesTowardsTheLineAndNothingWhenOnIt) {
    struct Case {
        const char* what;
        glm::vec2 position;
        float headingDegrees;
        int expected;
    };
    const Case cases[] = {
        {"on the line", {0.0f, 2.0f}, 0.0f, 0},
        {"a hair off, inside the dead band", {0.02f, 2.0f}, 0.0f, 0},
        {"right of the line", {0.5f, 2.0f}, 0.0f, -1},
        {"left of the line", {-0.5f, 2.0f}, 0.0f, +1},
        {"heading off to the left", {0.0f, 2.0f}, 15.0f, +1},
        {"heading off to the right", {0.0f, 2.0f}, -15.0f, -1},
        {"already turning back towards it", {0.5f, 2.0f}, 60.0f, +1},
        {"past the laid end, right of its extension", {0.5f, 25.0f}, 0.0f, -1},
    };
    const Autopilot autopilot;
    const auto line = StraightUp(20.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(autopilot.Steer(c.position, HeadingAt(c.headingDegrees), 4.0f, line), c.expected);
    }
    // Facing back down the road either way round will do, as long as it turns.
    EXPECT_NE(autopilot.Steer({0.0f, 5.0f}, HeadingAt(180.0f), 4.0f, line), 0);
}

TEST(Autopilot, NeedsAtLeastOneSegment) {
    const Autopilot autopilot;
    EXPECT_EQ(autopilot.Steer({1, 0}, {0, 1}, 3.0f, {}), 0);
    EXPECT_EQ(autopilot.Steer({1, 0}, {0, 1}, 3.0f, {{0, 0}}), 0);
    EXPECT_EQ(autopilot.Steer({1, 0}, {0, 1}, 3.0f, {{0, 0}, {0, 0}}), 0); // no direction to follow
    EXPECT_EQ(autopilot.Steer({1, 0}, {0, 1}, 3.0f, {{0, 0}, {0, 0}, {0, 5}}), -1);
}

// From a lateral offset the ball swings onto the line and then rolls straight: no flicking
// between the buttons once it is there, at any pace the game reaches.
TEST(Autopilot, SettlesOnAStraightWithoutChatter) {
    const Autopilot autopilot;
    const auto line = StraightUp(200.0f);
    for (float speed : {3.0f, 5.0f, 8.0f}) {
        SCOPED_TRACE(speed);
        Ball ball;
        ball.position = {0.9f, 0.0f};
        ball.speed = speed;
        int previous = 0, reversals = 0, pressedLate = 0;
        const int frames = 900;
        for (int frame = 0; frame < frames; ++frame) {
            const int steer = autopilot.Steer(ball.position, ball.heading, speed, line);
            if (steer != 0 && previous != 0 && steer != previous) ++reversals;
            if (frame >= frames / 2 && steer != 0) ++pressedLate;
            previous = steer;
            ball.Step(1.0f / 60.0f, steer);
            if (frame >= 180) {
                EXPECT_LT(std::abs(ball.position.x), 0.12f) << "frame " << frame;
            }
        }
        EXPECT_LE(reversals, 2);
        EXPECT_LE(pressedLate, frames / 20);
    }
}

// The tightest curve a template may use, followed over three quarters of a turn at every pace.
TEST(Autopilot, HoldsTheTightestCurveAtEveryPace) {
    const float radius = 2.6f;
    const glm::vec2 centre(-radius, 2.5f);
    std::vector<glm::vec2> line;
    for (int i = 0; i < 10; ++i) line.push_back({0.0f, 0.25f * static_cast<float>(i)});
    for (float a = 0.0f; a <= 270.0f; a += 5.0f) {
        line.push_back(centre + radius * glm::vec2(std::cos(glm::radians(a)), std::sin(glm::radians(a))));
    }
    const Autopilot autopilot;
    for (float speed : {3.0f, 5.0f, 8.0f}) {
        SCOPED_TRACE(speed);
        Ball ball;
        ball.speed = speed;
        auto polar = [&] { return glm::degrees(std::atan2(ball.position.y - centre.y, ball.position.x - centre.x)); };
        float swept = polar(), previous = swept, worst = 0.0f;
        for (int frame = 0; frame < 2000 && swept < 250.0f; ++frame) {
            ball.Step(1.0f / 60.0f, autopilot.Steer(ball.position, ball.heading, speed, line));
            const float now = polar();
            swept += std::remainder(now - previous, 360.0f);
            previous = now;
            if (swept > 0.0f) worst = std::max(worst, std::abs(glm::distance(ball.position, centre) - radius));
        }
        EXPECT_GE(swept, 250.0f) << "it came round the curve";
        EXPECT_LT(worst, 0.4f);
    }
}

// Pieces only let the search skip runs of the line that are too far away: the aim point is the
// same bits as without them, ties between equally near segments (a line that doubles back on
// itself, points repeated at module joins) and roads far from the origin included.
TEST(Autopilot, PiecesNeverChangeTheAimPoint) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Autopilot autopilot;
    for (float origin : {0.0f, 3000.0f, 120000.0f}) {
        SCOPED_TRACE(origin);
        // A winding road of modules of twelve points; each module starts where the last one ended.
        std::vector<glm::vec2> line;
        std::vector<Autopilot::Piece> pieces;
        glm::vec2 at{origin, -origin};
        float heading = 0.0f;
        for (int module = 0; module < 25; ++module) {
            const float turn = (unit(random) - 0.5f) * 0.3f;
            const std::size_t begin = line.size();
            line.push_back(at); // the previous module's last point again, as laid modules join
            for (int i = 0; i < 12; ++i) {
                heading += turn;
                at += 0.8f * glm::vec2(-std::sin(heading), std::cos(heading));
                line.push_back(at);
            }
            pieces.push_back({begin, 0, glm::vec2(0.0f), glm::vec2(0.0f)});
        }
        // The road then comes straight back along itself, so segments tie.
        const std::size_t last = line.size() - 1;
        for (std::size_t k = 1; k <= 38; ++k) line.push_back(line[last - k]);
        pieces.push_back({last + 1, 0, glm::vec2(0.0f), glm::vec2(0.0f)});
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            pieces[k].end = k + 1 < pieces.size() ? pieces[k + 1].begin : line.size() - 1;
            pieces[k].min = pieces[k].max = line[pieces[k].begin];
            for (std::size_t i = pieces[k].begin; i <= pieces[k].end; ++i) {
                pieces[k].min = glm::min(pieces[k].min, line[i]);
                pieces[k].max = glm::max(pieces[k].max, line[i]);
            }
        }
        for (int probe = 0; probe < 400; ++probe) {
            const glm::vec2 near = line[static_cast<std::size_t>(unit(random) * static_cast<float>(line.size() - 1))];
            const float spread = probe % 4 == 0 ? 60.0f : 1.5f;
            const glm::vec2 p = near + spread * glm::vec2(unit(random) - 0.5f, unit(random) - 0.5f);
            const glm::vec2 plain = autopilot.AimPoint(p, 4.0f, line);
            const glm::vec2 pieced = autopilot.AimPoint(p, 4.0f, line, pieces);
            ASSERT_EQ(std::memcmp(&plain, &pieced, sizeof plain), 0) << "at " << p.x << ", " << p.y;
        }
    }
}
