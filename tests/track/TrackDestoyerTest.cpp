/*
 * Checks how old track pieces are faded out and removed, and where a continued run places the
 * ball. Pieces are handed to the destroyer's queue, which keeps four: a fifth arrival pushes out
 * the oldest and starts its fade. Each frame then lowers the alpha until the piece is destroyed.
 * The last test runs the whole game scene instead of a TrackWorld, since it needs the manager's
 * reset.
 */
#include "support/TrackWorld.h"

#include "core/MainManager.h"
#include "track/Player.h"

using namespace velkar;
using velkar::testing::TrackWorld;

namespace {
// The alpha decides how a piece leaves: an opaque one fades over several frames, one at 0 has
// nothing to fade and goes at once.
engine::GameObject* Piece(engine::Engine& e, float alpha) {
    engine::GameObject* piece = e.Instantiate(*velkar::testing::TestModule("piece", TrackModule::ModuleDirection::Straight,
                                                                            0.0f, 10.0f, {{0, 5}}, alpha));
    return piece;
}
} // namespace

TEST(TrackDestoyer, FifthPieceStartsTheFadeOfTheFirst) {
    TrackWorld world;
    auto& destroyer = world.Destroyer();
    destroyer.speedOfFade = 2.0f;
    std::vector<engine::Ref<engine::GameObject>> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.emplace_back(Piece(world.Engine(), 1.0f));
        destroyer.SetObjectToDestroy(pieces.back().get());
    }
    world.Frames(1);
    for (const auto& p : pieces) EXPECT_EQ(p->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f);
    pieces.emplace_back(Piece(world.Engine(), 1.0f));
    destroyer.SetObjectToDestroy(pieces.back().get());
    // The first step of the fade runs at once, in the same frame.
    EXPECT_LT(pieces[0]->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f);
    ASSERT_EQ(destroyer.QueueSize(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(destroyer.QueueEntry(i), pieces[i + 1].get());
    // About 1 / speedOfFade seconds later the piece is gone, the others stay.
    world.Frames(25);
    EXPECT_TRUE(pieces[0]);
    // At 2 alpha per second each frame takes 1/30, so 30 steps use up the alpha. With the
    // immediate first step, 25 frames make 26 steps and these 8 make 34, one count on each side of
    // the end.
    world.Frames(8);
    EXPECT_FALSE(pieces[0]);
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_TRUE(pieces[i]);
}

TEST(TrackDestoyer, TransparentPieceIsDestroyedAtOnceWithItsChildren) {
    TrackWorld world;
    engine::Ref<engine::GameObject> piece = Piece(world.Engine(), 0.0f);
    engine::GameObject* child = world.Engine().CreateObject("gem");
    child->transform().SetParent(&piece->transform(), false);
    engine::Ref<engine::GameObject> childRef = child;
    // No frame is run after this call, so the checks require both objects to be gone when it
    // returns.
    world.Destroyer().DestroyObject(piece.get());
    EXPECT_FALSE(piece);
    EXPECT_FALSE(childRef);
}

TEST(TrackDestoyer, StaleEntriesLeaveAsNewPiecesArrive) {
    TrackWorld world;
    auto& destroyer = world.Destroyer();
    for (int i = 0; i < 4; ++i) destroyer.SetObjectToDestroy(Piece(world.Engine(), 1.0f));
    // The destroyer is not told, so its four entries stay in the queue and still count towards its
    // size.
    for (engine::GameObject* m : world.Modules()) engine::Destroy(m);
    std::vector<engine::GameObject*> fresh;
    // Each arrival pushes out one entry from the front: four stale ones become three, two, then
    // one. Dropping all of them together would leave a queue of three.
    for (int i = 0; i < 3; ++i) {
        fresh.push_back(Piece(world.Engine(), 1.0f));
        destroyer.SetObjectToDestroy(fresh.back());
    }
    ASSERT_EQ(destroyer.QueueSize(), 4u);
    EXPECT_EQ(destroyer.QueueEntry(0), nullptr); // one stale entry ahead of the three new pieces
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(destroyer.QueueEntry(i + 1), fresh[i]);
    // A second of frames would show a loss of alpha if pushing out a stale entry had started a
    // fade on a new piece.
    world.Frames(60);
    for (engine::GameObject* f : fresh) EXPECT_EQ(f->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f);
}

// A continued run puts the ball one unit along the second piece of the new four-piece track.
TEST(TrackDestoyer, ContinuePutsTheBallOnTheSecondPiece) {
    velkar::testing::FreshInstall install;
    velkar::testing::GameScene scene;
    scene.Frames(2);
    MainManager& manager = scene.Manager();
    manager.lastSpeed = 4.2f;
    manager.ResetGame(true, true, false);
    auto* destroyer = manager.gameObject().GetComponent<TrackDestoyer>();
    engine::Transform* second = destroyer->GetLastSegmentPosition();
    ASSERT_NE(second, nullptr);
    // up() has length 1, so adding it moves exactly one unit along the way the piece points.
    const glm::vec3 expected = second->position() + second->up();
    // Read after the reset, so that the checks apply to the ball of the continued run.
    const Player* player = MainManager::player.get();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(glm::distance(player->transform().position(), expected), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(player->Speed(), 4.2f);
    EXPECT_TRUE(player->isAccelerating);
}
