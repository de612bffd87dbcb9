/*
 * Checks transforms in a parent chain: carrying points and rotations between local and world
 * space, changing parents, and noticing that a placement has changed. Placements are set through
 * the local fields or the world setters and read back through the world accessors, exactly where
 * quarter and half turns are involved and within a tolerance elsewhere. The last tests cover two
 * ways to notice a move: a PlacementRecord remembers one transform's placement and is asked
 * whether it still holds, while PlacementClock keeps a shared count that moves on only for watched
 * transforms. A watcher takes a new record after it has looked, so that the next move counts
 * again.
 */
#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

using namespace engine;

namespace {

// The tolerance applies to each axis by itself, and a NaN in the actual value fails, since no
// comparison with NaN holds.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Gives 0 for equal rotations and 1 - cos(a / 2) for rotations an angle a apart. That grows with
// the square of a small angle, so a limit of 1e-6 still lets through about 0.16 degrees.
float QuatDistance(const glm::quat& a, const glm::quat& b) {
    return 1.0f - std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))); // q and -q are one rotation
}

struct Chain {
    // Must stay the first member: the initializers below call it, and members are initialized in
    // the order they are declared.
    Engine engine;
    GameObject* root = engine.CreateObject("root");
    GameObject* mid = engine.CreateObject("mid");
    GameObject* leaf = engine.CreateObject("leaf");
    Chain() {
        mid->transform().SetParent(&root->transform(), false);
        leaf->transform().SetParent(&mid->transform(), false);
    }
};

TEST(Transform, WorldAndLocalRoundTripsThroughParents) {
    struct Case {
        glm::vec3 rootPos;
        float rootDeg;
        glm::vec3 rootScale;
        glm::vec3 midPos;
        float midDeg;
    };
    // The rows go from no placement at all to a 45 degree turn under a parent scaled by 0.5 and 3,
    // where turn and scale must be undone in the right order.
    const Case cases[] = {
        {{0, 0, 0}, 0.0f, {1, 1, 1}, {0, 0, 0}, 0.0f},
        {{3, -4, 0}, 90.0f, {1, 1, 1}, {1, 0, 0}, 90.0f},
        {{-7.5f, 2, 1}, 33.0f, {2, 2, 2}, {0.5f, 3, 0}, -71.0f},
        {{100, 250, 0}, 180.0f, {0.5f, 3, 1}, {2, 2, 0}, 45.0f},
    };
    for (const Case& c : cases) {
        Chain chain;
        Transform& root = chain.root->transform();
        Transform& mid = chain.mid->transform();
        Transform& leaf = chain.leaf->transform();
        root.localPosition = c.rootPos;
        root.localRotation = Rotation::AboutZ(c.rootDeg);
        root.localScale = c.rootScale;
        mid.localPosition = c.midPos;
        mid.localRotation = Rotation::AboutZ(c.midDeg);

        const glm::vec3 world{12.0f, -3.0f, 0.0f};
        leaf.SetPosition(world);
        ExpectNear(leaf.position(), world);
        // The leaf's local position is a point in the space of mid. In the second case mid ends up
        // at (3, -3) turned by 180 degrees, so the world point (12, -3) is stored as (-9, 0), and
        // carrying that through mid gives (12, -3) again.
        ExpectNear(mid.TransformPoint(leaf.localPosition), world);
        ExpectNear(mid.InverseTransformPoint(world), leaf.localPosition);

        const glm::quat worldRot = Rotation::AboutZ(17.0f);
        leaf.SetRotation(worldRot);
        EXPECT_LT(QuatDistance(leaf.rotation(), worldRot), 1e-6f);
        EXPECT_NEAR(Rotation::ZAngle(leaf.rotation()), 17.0f, 1e-3f);

        // Moving to another parent keeping the world placement; then keeping the local one.
        const glm::vec3 worldScale = leaf.lossyScale();
        // Skips mid, so the local values have to be worked out anew against root for the world
        // placement to stay.
        leaf.SetParent(&root, true);
        ExpectNear(leaf.position(), world);
        EXPECT_LT(QuatDistance(leaf.rotation(), worldRot), 1e-6f);
        ExpectNear(leaf.lossyScale(), worldScale);
        const glm::vec3 local = leaf.localPosition;
        leaf.SetParent(nullptr, false);
        EXPECT_EQ(leaf.localPosition, local);
        // Without a parent, local and world space are the same, so the comparison needs no
        // tolerance.
        EXPECT_EQ(leaf.position(), local);
    }
}

// Whole-number points stay whole through chains of quarter and half turns: a module turned 90
// degrees and mirrored about world x must put its local (2, 10) exactly where the road expects it.
TEST(Transform, QuarterAndHalfTurnsAreExact) {
    struct Case {
        const char* what;
        glm::quat mirror;
        float degrees;
        glm::vec3 expected; // local (2, 10) in the world, module at (5, 7)
    };
    // In the first row (2, 10) turned by 90 degrees is (-10, 2), the half turn about x makes that
    // (-10, -2), and the module's place at (5, 7) gives (-5, 5). The last row goes beyond a full
    // turn and must land where 90 degrees does.
    const Case cases[] = {
        {"90 then half turn about x", Rotation::HalfTurnX(), 90.0f, {5 - 10, 7 - 2, 0}},
        {"90 then half turn about y", Rotation::HalfTurnY(), 90.0f, {5 + 10, 7 + 2, 0}},
        {"-90 then half turn about x", Rotation::HalfTurnX(), -90.0f, {5 + 10, 7 + 2, 0}},
        {"180 then half turn about y", Rotation::HalfTurnY(), 180.0f, {5 + 2, 7 - 10, 0}},
        {"270 alone", Rotation::AboutZ(0.0f), 270.0f, {5 + 10, 7 - 2, 0}},
        {"450 alone", Rotation::AboutZ(0.0f), 450.0f, {5 - 10, 7 + 2, 0}},
    };
    for (const Case& c : cases) {
        Engine engine;
        // As one object: world rotation = mirror (about world axes) * own turn.
        Transform& module = engine.CreateObject("module")->transform();
        module.localPosition = {5, 7, 0};
        // The right factor acts first, so the module turns about its own z before it is mirrored.
        module.localRotation = c.mirror * Rotation::AboutZ(c.degrees);
        EXPECT_EQ(module.TransformPoint({2, 10, 0}), c.expected) << c.what;

        // As a mirrored holder with the turned module under it.
        Transform& holder = engine.CreateObject("holder")->transform();
        holder.localRotation = c.mirror;
        Transform& child = engine.CreateObject("child")->transform();
        child.SetParent(&holder, false);
        child.localRotation = Rotation::AboutZ(c.degrees);
        GameObject* point = engine.CreateObject("point");
        point->transform().SetParent(&child, false);
        point->transform().localPosition = {2, 10, 0};
        // Moved only after the point was attached and placed, so the position read next has to
        // follow a later change of the grandparent.
        holder.localPosition = {5, 7, 0};
        EXPECT_EQ(point->transform().position(), c.expected) << c.what;
        // Going out and back must also return the very same whole numbers.
        EXPECT_EQ(child.InverseTransformPoint(child.TransformPoint(glm::vec3(2, 10, 0))), glm::vec3(2, 10, 0))
            << c.what;
    }
}

TEST(Transform, UpDirection) {
    Engine engine;
    Transform& t = engine.CreateObject("t")->transform();
    EXPECT_EQ(t.up(), glm::vec3(0, 1, 0));
    t.localRotation = Rotation::AboutZ(90.0f);
    EXPECT_EQ(t.up(), glm::vec3(-1, 0, 0)) << "positive angles turn +x towards +y";
    EXPECT_EQ(t.right(), glm::vec3(0, 1, 0));
    // Multiplied from the left, the half turn acts about world x. Up lies along that axis and
    // stays, while forward flips from +z to -z.
    t.localRotation = Rotation::HalfTurnX() * t.localRotation.value();
    EXPECT_EQ(t.up(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(t.forward(), glm::vec3(0, 0, -1));
    t.localRotation = Rotation::HalfTurnX();
    EXPECT_EQ(t.up(), glm::vec3(0, -1, 0));

    // Steering sets the heading; the depth axis stays where it is, mirrored or not.
    for (const glm::quat& start : {Rotation::AboutZ(0.0f), Rotation::HalfTurnX(), Rotation::HalfTurnY()}) {
        t.localRotation = start;
        // Points to +z for the unturned start and to -z for both half turns, so a heading set by a
        // plain turn about z would fail the mirrored starts.
        const glm::vec3 depth = t.forward();
        // The direction is not of unit length; the expected up is, with both parts at about 0.707.
        t.SetUp2D({1.0f, 1.0f});
        ExpectNear(t.up(), glm::vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-5f);
        ExpectNear(t.forward(), depth, 1e-5f);
    }
    t.SetUp2D({0.0f, 0.0f}); // no direction: left as it was
    ExpectNear(t.up(), glm::vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0), 1e-5f);
}

TEST(Transform, EulerAndRotateZ) {
    // The angles lie between -180 and 180, so the angle read back can be compared directly; 190
    // and -170, say, are one rotation.
    for (float degrees : {-135.0f, -30.0f, 0.0f, 12.5f, 90.0f, 179.0f}) {
        EXPECT_LT(QuatDistance(Rotation::Euler({0, 0, degrees}), Rotation::AboutZ(degrees)), 1e-7f);
        EXPECT_NEAR(Rotation::ZAngle(Rotation::AboutZ(degrees)), degrees, 1e-3f);
    }
    EXPECT_LT(QuatDistance(Rotation::Euler({180, 0, 0}), Rotation::HalfTurnX()), 1e-7f);
    EXPECT_LT(QuatDistance(Rotation::Euler({0, 180, 0}), Rotation::HalfTurnY()), 1e-7f);
    // z first, then x, then y.
    EXPECT_EQ(Rotation::Apply(Rotation::Euler({180, 0, 90}), {1, 0, 0}), glm::vec3(0, -1, 0));

    Engine engine;
    Transform& t = engine.CreateObject("t")->transform();
    // An error in a single quarter turn would add up over 4000 of them, and the exact comparison
    // below would show it.
    for (int i = 0; i < 4000; ++i) t.RotateZ(90.0f);
    EXPECT_EQ(t.TransformPoint({2, 10, 0}), glm::vec3(2, 10, 0)) << "a thousand full turns leave no drift";
    // Turns add to the rotation already there: from the whole turns above, 30 and 15 degrees make
    // 45.
    t.RotateZ(30.0f);
    t.RotateZ(15.0f);
    EXPECT_NEAR(Rotation::ZAngle(t.rotation()), 45.0f, 1e-3f);
}

TEST(Transform, ParentingRulesAndChildLookup) {
    Chain chain;
    Transform& root = chain.root->transform();
    Transform& leaf = chain.leaf->transform();
    root.SetParent(&leaf); // would make a cycle: refused
    EXPECT_EQ(root.parent(), nullptr);
    // The refused call must leave the old tree whole, so root still has mid as its child.
    EXPECT_EQ(root.childCount(), 1);
    EXPECT_EQ(root.GetChild(0), &chain.mid->transform());
    EXPECT_EQ(root.Find("mid"), &chain.mid->transform());
    EXPECT_EQ(root.Find("leaf"), nullptr) << "only direct children";

    root.localScale = {0.0f, 2.0f, 1.0f}; // a collapsed parent must not make the scale infinite
    // Keeping the world scale means dividing by the parent's, which is 0 along x here.
    leaf.SetParent(&root, true);
    EXPECT_TRUE(std::isfinite(leaf.localScale.value().x));
    // The way back along y is 4 / 2 = 2. Along x there is nothing to divide by, and the result is
    // 0 instead of an infinite value.
    ExpectNear(root.InverseTransformPoint({5, 4, 0}), {0, 2, 0});
}

// Several points carried at once land on the very bits one at a time gives, through turned,
// mirrored and scaled parents.
TEST(Transform, PointsCarriedTogetherMatchOneByOne) {
    Chain chain;
    chain.root->transform().localPosition = {3.25f, -1.5f, 0.0f};
    chain.root->transform().localRotation = Rotation::HalfTurnY() * Rotation::AboutZ(37.0f);
    chain.mid->transform().localScale = {1.7f, 0.3f, 1.0f};
    chain.mid->transform().localPosition = {0.1f, 2.0f, 0.0f};
    chain.leaf->transform().localRotation = Rotation::AboutZ(-12.5f);
    chain.leaf->transform().localPosition = {-0.7f, 0.2f, 0.0f};
    const glm::vec3 locals[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-2.5f, 0.125f, 0.0f}};
    // TransformPoints overwrites the array it is given, so the originals stay in locals for the
    // single calls below.
    glm::vec3 together[] = {locals[0], locals[1], locals[2], locals[3]};
    chain.leaf->transform().TransformPoints(together);
    for (std::size_t i = 0; i < 4; ++i) {
        // Bits are compared and not nearness, so doing the same sums in another order, with other
        // rounding, would already fail.
        EXPECT_TRUE(SameBits(together[i], chain.leaf->transform().TransformPoint(locals[i]))) << "point " << i;
    }
}

TEST(Transform, PlacementRecordSeesEveryChangeAlongTheChain) {
    struct Case {
        const char* what;
        void (*change)(Chain&);
        bool changed;
    };
    // A change means new values or a new parent somewhere up the chain. Writing equal values is
    // none, although an assignment took place.
    const Case cases[] = {
        {"nothing", [](Chain&) {}, false},
        {"the same values written again", [](Chain& c) { c.mid->transform().localPosition = {1, 2, 0}; }, false},
        {"own position", [](Chain& c) { c.leaf->transform().localPosition += glm::vec3(0.001f, 0.0f, 0.0f); }, true},
        {"grandparent turned", [](Chain& c) { c.root->transform().RotateZ(90.0f); }, true},
        {"parent scaled", [](Chain& c) { c.mid->transform().localScale = {1.0f, -1.0f, 1.0f}; }, true},
        {"parent given a parent", [](Chain& c) {
             // Only the link is new, as no local value in the chain is written; it has to count as
             // a change all the same.
             c.root->transform().SetParent(&c.engine.CreateObject("new root")->transform(), false);
         }, true},
        {"moved to another parent", [](Chain& c) { c.leaf->transform().SetParent(&c.root->transform(), false); }, true},
        {"NaN left as it was", [](Chain&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chain chain;
        chain.mid->transform().localPosition = {1, 2, 0};
        // NaN is unequal to itself, so a record that compared placements with plain == would
        // report a change each time it is asked.
        if (std::string_view(c.what).starts_with("NaN")) chain.root->transform().localPosition = {std::nanf(""), 0.0f, 0.0f};
        PlacementRecord record;
        EXPECT_TRUE(record.Changed()) << "nothing recorded yet";
        // Without this the count read below would stand still even for the rows that do move the
        // leaf.
        chain.leaf->transform().Watch();
        record.Record(chain.leaf->transform());
        // Read after the record is taken, so that a difference later on can only come from the
        // change under test.
        const uint64_t watchedMoves = PlacementClock::WatchedMoves();
        EXPECT_FALSE(record.Changed());
        c.change(chain);
        EXPECT_EQ(record.Changed(), c.changed);
        // A watcher that skips its records while the count stands still misses no change.
        EXPECT_EQ(PlacementClock::WatchedMoves() != watchedMoves, c.changed);
        record.Record(chain.leaf->transform());
        EXPECT_FALSE(record.Changed()) << "recorded afresh";
        chain.leaf->transform().Unwatch();
    }
}

// Only watched transforms count, and a second move before anyone looked is counted again once
// someone has: the watcher looks at its records after every count it has not seen.
TEST(Transform, WatchedMovesCountOnlyWatchedTransforms) {
    Chain chain;
    Transform& leaf = chain.leaf->transform();
    Transform& root = chain.root->transform();
    GameObject* other = chain.engine.CreateObject("other");
    // The count is shared and not tied to this engine, so the test compares with a reading of its
    // own and does not expect 0.
    const uint64_t start = PlacementClock::WatchedMoves();
    other->transform().localPosition = {5.0f, 0.0f, 0.0f};
    root.RotateZ(10.0f);
    EXPECT_EQ(PlacementClock::WatchedMoves(), start) << "nothing is watched";

    leaf.Watch();
    leaf.Watch(); // two holders
    PlacementRecord record;
    record.Record(leaf);
    // Root itself is not watched; its move counts because the watched leaf hangs below it.
    root.RotateZ(10.0f);
    const uint64_t afterFirst = PlacementClock::WatchedMoves();
    EXPECT_GT(afterFirst, start);
    // Taking the record anew is the look that lets the next move raise the count again.
    record.Record(leaf);
    root.RotateZ(10.0f);
    EXPECT_GT(PlacementClock::WatchedMoves(), afterFirst) << "a move after a reading counts again";

    // Watch was called twice, so one Unwatch leaves one holder and the leaf goes on counting.
    leaf.Unwatch();
    record.Record(leaf);
    const uint64_t oneLeft = PlacementClock::WatchedMoves();
    leaf.localPosition = {0.5f, 0.0f, 0.0f};
    EXPECT_GT(PlacementClock::WatchedMoves(), oneLeft) << "still watched by the other holder";
    leaf.Unwatch();
    record.Record(leaf);
    // With both holders gone, the same kind of move that counted a moment ago must leave this
    // reading as it is.
    const uint64_t none = PlacementClock::WatchedMoves();
    leaf.localPosition = {0.7f, 0.0f, 0.0f};
    EXPECT_EQ(PlacementClock::WatchedMoves(), none);
}

// A record sees a move made after an earlier record saw the first one, and a second move made
// before anyone looked; a transform attached under a moved parent reads as moved.
TEST(Transform, RecordsSeeEveryMoveWhoeverLookedBefore) {
    Chain chain;
    Transform& root = chain.root->transform();
    PlacementRecord early, late;
    early.Record(chain.leaf->transform());
    root.localPosition = {1.0f, 0.0f, 0.0f};
    root.localPosition = {2.0f, 0.0f, 0.0f}; // before anyone looked
    // Asking does not refresh the record: early still holds the placement from before both moves.
    EXPECT_TRUE(early.Changed());
    // Takes its record after the first two moves, so it must report only the third.
    late.Record(chain.leaf->transform());
    EXPECT_FALSE(late.Changed());
    root.localPosition = {3.0f, 0.0f, 0.0f};
    EXPECT_TRUE(late.Changed()) << "a move after a reading that saw the one before";

    GameObject* newcomer = chain.engine.CreateObject("newcomer");
    PlacementRecord joined;
    joined.Record(newcomer->transform());
    // The new parent hangs under a root that has already moved, and the record was taken while the
    // newcomer had no parent.
    newcomer->transform().SetParent(&chain.mid->transform(), false);
    EXPECT_TRUE(joined.Changed()) << "a new parent with the same local placement";
    joined.Record(newcomer->transform());
    // The turn happens in the parent the newcomer has just been given, so the link made above must
    // carry later moves too.
    chain.mid->transform().RotateZ(90.0f);
    EXPECT_TRUE(joined.Changed());
}

} // namespace
