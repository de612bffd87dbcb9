#include "support/TrackWorld.h"

#include "scenes/TrackModuleData.h"
#include "track/Player.h"

#include "platform/device/Vibration.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace velkar;
using velkar::testing::TrackWorld;

namespace {

constexpr float Radius = 0.3f;

// A rolling ball as the ball templates make it, without looks or effects.
Player* AddBall(engine::Engine& e, glm::vec2 at, glm::vec2 heading) {
    e.BeginBuild();
    engine::GameObject* ball = e.CreateObject("Ball");
    ball->tag = "Player";
    ball->AddComponent<engine::CircleCollider2D>()->radius = Radius;
    ball->AddComponent<engine::Rigidbody2D>();
    Player* player = ball->AddComponent<Player>();
    // Placed before its collider joins the world, so that it does not sweep there from the origin.
    ball->transform().SetPosition({at.x, at.y, 0.0f});
    ball->transform().SetUp2D(glm::normalize(heading));
    e.EndBuild();
    player->Speed(3.0f);
    player->SetEnabled(true);
    return player;
}

std::vector<TrackModuleData> Straights() {
    return {BuiltInStraight("start", 6.0f, "Start"), BuiltInStraight("finish", 6.0f, "Finish"),
            BuiltInStraight("plain", 5.0f, "")};
}

} // namespace

// A shield bounce off a wall that bends in towards the ball just past the hit: the bounce must
// leave the ball clear of the wall, so that rolling into the bend is a new touch that ends the run.
// Left touching, the ball would slide on through the wall unharmed.
TEST(PlayerOnTheRoad, AfterAShieldBounceTheSameEdgeStillKills) {
    velkar::testing::FreshInstall install;
    engine::Engine e;
    engine::PhysicsWorld physics(e);
    const glm::vec2 bend{-0.6f, 1.0f};
    const glm::vec2 end{6.0f, -1.0f};
    e.BeginBuild();
    engine::GameObject* wall = e.CreateObject("Wall");
    wall->tag = "track";
    wall->AddComponent<engine::ChainCollider2D>()->points = {{-4.0f, 1.0f}, bend, end};
    e.EndBuild();
    Player::GodMode = true;
    Player* player = AddBall(e, {-2.0f, 0.5f}, {1.0f, 0.15f});
    const engine::Ref<engine::GameObject> ball(&player->gameObject());
    // Below the wall is the ball's side; the bent part's line is the one it could cross.
    const glm::vec2 along = glm::normalize(end - bend);
    auto side = [&](glm::vec2 p) { return along.x * (p.y - bend.y) - along.y * (p.x - bend.x); };
    bool bounced = false;
    int frames = 0;
    for (; ball && frames < 600; ++frames) {
        e.Step(1.0f / 60.0f);
        if (!ball) break;
        bounced = bounced || !Player::GodMode;
        const glm::vec3 p = ball->transform().position();
        ASSERT_LT(side({p.x, p.y}), 0.0f) << "frame " << frames << ": the ball's centre went through the wall";
    }
    EXPECT_TRUE(bounced) << "the shield never met the wall";
    EXPECT_FALSE(ball) << "the ball rolled on along the wall";
    EXPECT_FALSE(Player::GodMode);
}

// Outside every laid module the ball dies as at the edge, and a shield does not save it. Only a
// ball that can touch the edge is judged: not one that has not started, not one past the finish
// (its collider is off), and not one with no road laid at all.
TEST(PlayerOnTheRoad, OffTheRoadTheBallDiesAsAtTheEdge) {
    struct Case {
        const char* name;
        bool trackLaid;
        bool started;
        bool colliderOn;
        bool shield;
        glm::vec2 at;
        bool dies;
    };
    const Case cases[] = {
        {"on the road", true, true, true, false, {0.0f, 2.0f}, false},
        {"beside the road", true, true, true, false, {5.0f, 2.0f}, true},
        {"beside the road with a shield", true, true, true, true, {5.0f, 2.0f}, true},
        {"behind the start", true, true, true, false, {0.0f, -0.5f}, true},
        {"before the run starts", true, false, true, false, {5.0f, 2.0f}, false},
        {"past the finish", true, true, false, false, {5.0f, 2.0f}, false},
        {"with no road laid", false, true, true, false, {5.0f, 2.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackWorld w(Straights());
        if (c.trackLaid) w.Generator().GenerateNewTrack(false);
        Player* player = AddBall(w.Engine(), c.at, {0.0f, 1.0f});
        player->SetEnabled(c.started);
        player->gameObject().GetComponent<engine::CircleCollider2D>()->SetEnabled(c.colliderOn);
        Player::GodMode = c.shield;
        const engine::Ref<engine::GameObject> ball(&player->gameObject());
        const int vibrations = engine::Vibration::CallCount();
        engine::Log::Capture log;
        w.Frames(1);
        EXPECT_EQ(!ball, c.dies);
        if (c.dies) {
            EXPECT_FALSE(Player::GodMode);
            EXPECT_EQ(engine::Vibration::CallCount(), vibrations + 1);
            EXPECT_EQ(engine::Vibration::LastDuration(), 500);
            EXPECT_TRUE(log.ContainsPart("off the road"));
        } else {
            EXPECT_EQ(Player::GodMode, c.shield);
        }
    }
}

// A ball whose centre is already off the road when its shield meets an edge cannot bounce back.
TEST(PlayerOnTheRoad, AShieldCannotBounceABallBackOntoTheRoad) {
    TrackWorld w(Straights());
    w.Generator().GenerateNewTrack(false);
    Player* player = AddBall(w.Engine(), {1.35f, 2.0f}, {1.0f, 0.0f}); // just over the right edge
    Player::GodMode = true;
    const engine::Ref<engine::GameObject> ball(&player->gameObject());
    engine::Contact edge;
    edge.otherTag = "track";
    edge.points.push_back({{1.3f, 2.0f}, {1.0f, 0.0f}});
    player->OnContactBegin(edge);
    EXPECT_FALSE(ball);
    EXPECT_FALSE(Player::GodMode);
}

// Where two pieces of edge meet, a ball can touch both at once: that is one touch of the edge,
// and the shield takes it whole. Each ball rolls with a shield into the seam of two walls, at
// several places along it; none may die of it, and each then dies at the wall across the road.
TEST(PlayerOnTheRoad, AShieldTakesATouchOfTwoEdgePiecesAtOnce) {
    for (const float x : {-0.2f, -0.1f, -0.05f, 0.0f, 0.05f, 0.1f, 0.2f}) {
        SCOPED_TRACE(x);
        velkar::testing::FreshInstall install;
        engine::Engine e;
        engine::PhysicsWorld physics(e);
        e.BeginBuild();
        for (const auto& points : std::vector<std::vector<glm::vec2>>{
                 {{-3.0f, 1.0f}, {0.0f, 1.0f}}, {{0.0f, 1.0f}, {3.0f, 1.0f}}, {{-3.0f, -2.0f}, {3.0f, -2.0f}}}) {
            engine::GameObject* wall = e.CreateObject("Wall");
            wall->tag = "track";
            wall->AddComponent<engine::ChainCollider2D>()->points = points;
        }
        e.EndBuild();
        Player::GodMode = true;
        Player* player = AddBall(e, {x, 0.0f}, {0.0f, 1.0f});
        const engine::Ref<engine::GameObject> ball(&player->gameObject());
        int frames = 0;
        for (; Player::GodMode && frames < 120; ++frames) e.Step(1.0f / 60.0f);
        ASSERT_FALSE(Player::GodMode) << "the ball never reached the seam";
        e.Step(1.0f / 60.0f);
        EXPECT_TRUE(ball) << "the shield did not take the touch at the seam";
        for (frames = 0; ball && frames < 600; ++frames) e.Step(1.0f / 60.0f);
        EXPECT_FALSE(ball) << "the ball never met the wall across the road";
    }
}
