#include "PhysicsScene.h"

#include "platform/runtime/Transform.h"

#include <gtest/gtest.h>

using namespace engine;
using physicstest::ContactLog;
using physicstest::LogOf;
using physicstest::PhysicsScene;

TEST(PhysicsContact, TriggerReportsItsTagToBothSides) {
    PhysicsScene scene;
    GameObject* gem = scene.Gem({1.02f, 0.0f});
    GameObject* ball = scene.Ball({0.0f, 0.0f}, {0.05f, 0.0f});
    scene.Run(30);
    auto& ballLog = LogOf(ball).contacts;
    ASSERT_EQ(ballLog.size(), 1u);
    EXPECT_EQ(ballLog[0].otherTag, "Gem");
    EXPECT_EQ(ballLog[0].other, gem);
    EXPECT_EQ(ballLog[0].otherCollider, gem->GetComponent<CircleCollider2D>());
    EXPECT_EQ(ballLog[0].ownCollider, ball->GetComponent<CircleCollider2D>());
    EXPECT_TRUE(ballLog[0].isTrigger);
    EXPECT_TRUE(ballLog[0].points.empty());
    auto& gemLog = LogOf(gem).contacts;
    ASSERT_EQ(gemLog.size(), 1u);
    EXPECT_EQ(gemLog[0].otherTag, "Player");
    EXPECT_TRUE(gemLog[0].isTrigger);
    // The centres come within 0.25 + 0.3 of each other during the tenth frame.
    EXPECT_EQ(LogOf(ball).frames[0], 10);
}

TEST(PhysicsContact, DisabledColliderReportsNothingUntilEnabledAgain) {
    for (bool disableBall : {false, true}) {
        SCOPED_TRACE(disableBall ? "ball's collider off" : "gem's collider off");
        PhysicsScene scene;
        GameObject* gem = scene.Gem({1.0f, 0.0f});
        GameObject* ball = scene.Ball({-1.0f, 0.0f}, {0.1f, 0.0f});
        Collider2D* off = disableBall ? static_cast<Collider2D*>(ball->GetComponent<CircleCollider2D>())
                                      : gem->GetComponent<CircleCollider2D>();
        off->SetEnabled(false);
        EXPECT_FALSE(off->InWorld());
        EXPECT_EQ(scene.physics.BodyCount(), 1);
        scene.Run(20); // the centre reaches the gem's
        EXPECT_TRUE(LogOf(ball).contacts.empty());
        EXPECT_TRUE(LogOf(gem).contacts.empty());
        // Enabled again while overlapping: the touch begins now.
        off->SetEnabled(true);
        scene.Run(1);
        EXPECT_EQ(LogOf(ball).Count("Gem"), 1);
        EXPECT_EQ(LogOf(gem).Count("Player"), 1);
    }
}

// A disabled component still hears of its object's contacts; only the collider's own enabled flag
// keeps a contact from happening at all.
TEST(PhysicsContact, DisabledComponentStillGetsTheNotice) {
    PhysicsScene scene;
    GameObject* gem = scene.Gem({1.0f, 0.0f});
    GameObject* ball = scene.Ball({-1.0f, 0.0f}, {0.1f, 0.0f});
    LogOf(ball).SetEnabled(false);
    scene.Run(20);
    EXPECT_EQ(LogOf(ball).Count("Gem"), 1);
    EXPECT_EQ(LogOf(gem).Count("Player"), 1);
}

// One notice when a pair begins; none while it stays touching, whatever changes meanwhile; a new
// one after it has parted and touches again.
TEST(PhysicsContact, OneNoticePerBegin) {
    PhysicsScene scene;
    GameObject* zone = scene.Box({0.0f, 0.0f}, {2.0f, 2.0f}, "Zone", true);
    // A loop touched right at one of its corners, where two segments meet.
    GameObject* post = scene.Chain({{3.0f, -1.0f}, {4.0f, -1.0f}, {4.0f, 1.0f}, {3.0f, 1.0f}}, "Post", true);
    GameObject* ball = scene.Ball({0.0f, 0.0f});
    auto& mover = *ball->GetComponent<physicstest::Mover>();
    scene.Run(30);
    EXPECT_EQ(LogOf(ball).Count("Zone"), 1);

    // Resizing the trigger while touching keeps the pair.
    auto* box = zone->GetComponent<BoxCollider2D>();
    box->size = {2.5f, 2.5f};
    box->Refresh();
    scene.Run(5);
    EXPECT_EQ(LogOf(ball).Count("Zone"), 1);

    mover.step = {0.1f, 0.0f};
    scene.Run(20); // x = 2: out of the zone
    EXPECT_EQ(LogOf(ball).Count("Zone"), 1);
    mover.step = {-0.1f, 0.0f};
    scene.Run(10);
    EXPECT_EQ(LogOf(ball).Count("Zone"), 2);
    EXPECT_EQ(LogOf(zone).Count("Player"), 2);

    // To the post's corner (3, 1) along the diagonal, then pushing on into it for a while.
    ball->transform().localPosition = {2.0f, 2.0f, 0.0f};
    mover.step = {0.02f, -0.02f};
    scene.Run(60);
    EXPECT_EQ(LogOf(ball).Count("Post"), 1);
    EXPECT_EQ(LogOf(post).Count("Player"), 1);
    EXPECT_EQ(scene.physics.TouchingPairCount(), 1);
}

// Components react to notices by destroying and creating objects; the destroyed ones hear no more.
TEST(PhysicsContact, DestroyingAndCreatingInsideNoticesIsSafe) {
    PhysicsScene scene;
    // In the second frame the ball sweeps into both gems and then into the edge.
    scene.Gem({1.3f, 0.2f});
    scene.Gem({1.3f, -0.2f});
    GameObject* edge = scene.Chain({{1.2f, -2.0f}, {1.2f, 2.0f}});
    GameObject* ball = scene.Ball({0.0f, 0.0f}, {0.5f, 0.0f});
    std::vector<std::string> heard;
    std::vector<Collider2D*> spawned;
    LogOf(ball).onContact = [&](const Contact& c) {
        heard.push_back(c.otherTag);
        if (c.otherTag == "Gem") {
            Destroy(c.other);
            GameObject* fresh = scene.Gem({10.0f, static_cast<float>(spawned.size())});
            spawned.push_back(fresh->GetComponent<CircleCollider2D>());
        } else if (c.otherTag == "track") {
            Destroy(&c.ownCollider->gameObject());
        }
    };
    scene.Run(1);
    EXPECT_TRUE(heard.empty());
    scene.Run(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Gem", "Gem", "track"}));
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_TRUE(spawned[0]->InWorld());
    EXPECT_EQ(LogOf(edge).Count("Player"), 1);
    EXPECT_EQ(scene.engine.Find("Ball"), nullptr);
    // Ball and both gems are freed: the edge and the two new gems remain, touching nothing.
    EXPECT_EQ(scene.physics.BodyCount(), 3);
    EXPECT_EQ(scene.physics.TouchingPairCount(), 0);
    scene.Run(3);
}

// A gem destroys the ball that touches it: from then on the ball hears nothing that frame, not
// even from the wall it touched at the same moment.
TEST(PhysicsContact, ReceiverDestroyedByTheOtherSideGetsNothingMore) {
    PhysicsScene scene;
    GameObject* gem = scene.Gem({0.0f, 0.0f});
    scene.Chain({{0.2f, -1.0f}, {0.2f, 1.0f}});
    bool ballDestroyed = false;
    int heardAfterwards = 0;
    int gemHeard = 0;
    LogOf(gem).onContact = [&](const Contact& c) {
        ++gemHeard;
        Destroy(c.other);
        ballDestroyed = true;
    };
    GameObject* ball = scene.Ball({0.0f, 0.0f});
    LogOf(ball).onContact = [&](const Contact&) { heardAfterwards += ballDestroyed ? 1 : 0; };
    scene.Run(2);
    EXPECT_EQ(gemHeard, 1);
    EXPECT_EQ(heardAfterwards, 0);
    EXPECT_EQ(scene.engine.Find("Ball"), nullptr);
    EXPECT_EQ(scene.physics.BodyCount(), 2);
}
