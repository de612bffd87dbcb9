/*
 * Lays tracks from numbered test modules and checks which template is drawn, where each module
 * lands, what it carries and how it fades in. Template 0 is the start, 1 the finish and 2 the
 * plain straight, which also belongs to the random pool. A track is begun with GenerateNewTrack
 * and extended with SetNextModule, each laid module taking one from the static budget
 * Levels::SegmentsLeft. At 0 the finish is laid and below 0 plain modules, so loops that want pool
 * draws set the budget to 100 before each call.
 */
#include "support/TrackWorld.h"

#include "platform/runtime/Random.h"

#include <set>

using namespace velkar;
using velkar::testing::TemplateIndex;
using velkar::testing::TrackWorld;
using Dir = TrackGenerator::Dir;
using Turn = TrackModule::ModuleDirection;

TEST(TrackGenerator, PoolBoundGrowsEveryFourLevels) {
    // The bound is one past the highest template: level 1 has bound 8 and draws up to 7. Levels 4
    // and 5 share one step; from level 6 each step of two lasts four levels.
    const std::vector<std::pair<int, int>> cases{{1, 8}, {3, 8}, {4, 10}, {5, 10}, {6, 12}, {9, 12},
                                                 {10, 14}, {13, 14}, {14, 16}, {17, 16}, {18, 18}, {0, 8}};
    for (auto [level, bound] : cases) EXPECT_EQ(TrackGenerator::PoolBound(level), bound) << "level " << level;
}

// Which templates a level draws from, capped by how many templates there are.
TEST(TrackGenerator, DrawsTemplatesWithinThePoolOfTheLevel) {
    struct Case {
        int level, templates, lowest, highest;
    };
    // Level 6 has bound 12 and so reaches template 11, but with only 10 templates the last index,
    // 9, is the limit.
    for (const Case c : {Case{1, 20, 2, 7}, Case{5, 20, 2, 9}, Case{6, 20, 2, 11}, Case{6, 10, 2, 9}}) {
        TrackWorld world(c.templates, c.level);
        world.Generator().GenerateNewTrack(false);
        std::set<int> drawn;
        // 400 draws from at most ten templates make it practically certain that each one turns up,
        // which the exact checks on the set rely on.
        for (int i = 0; i < 400; ++i) {
            Levels::SegmentsLeft = 100;
            world.Generator().SetNextModule(false);
            drawn.insert(TemplateIndex(world.Generator().LastModuleObject()));
        }
        EXPECT_EQ(*drawn.begin(), c.lowest) << "level " << c.level;
        EXPECT_EQ(*drawn.rbegin(), c.highest) << "level " << c.level;
        // With the lowest and highest known, the matching size shows that no template in between
        // was missed.
        EXPECT_EQ(static_cast<int>(drawn.size()), c.highest - c.lowest + 1);
    }
}

// The level's remaining budget picks the finish and plain modules, and the template draw is
// consumed whatever is laid.
TEST(TrackGenerator, BudgetPicksFinishThenPlainModules) {
    struct Case {
        int segmentsLeft;
        bool onlyStraight;
        int expected; // -1: a pool draw
    };
    // A budget of 0 lays the finish even when only straights are asked for, while a positive
    // budget with that request lays the plain module.
    for (const Case c : {Case{0, false, 1}, Case{-1, false, 2}, Case{-5, false, 2}, Case{3, true, 2},
                         Case{0, true, 1}}) {
        TrackWorld world(20, 1);
        world.Generator().GenerateNewTrack(false);
        // Seed and budget are set after the track is generated, because laying its first modules
        // uses both.
        engine::Random::InitState(99);
        Levels::SegmentsLeft = c.segmentsLeft;
        world.Generator().SetNextModule(c.onlyStraight);
        EXPECT_EQ(TemplateIndex(world.Generator().LastModuleObject()), c.expected);
        EXPECT_EQ(Levels::SegmentsLeft, c.segmentsLeft - 1);
        // The next number serves as a mark of how far the random sequence has moved. If the replay
        // below makes the same draws in the same order, its next number is equal.
        const int after = engine::Random::Range(0, 1 << 30);
        // The same draws by hand: template (unless only straight), mirror, gem spot, shield chance.
        engine::Random::InitState(99);
        // 2 to 8 is the pool of level 1. The draw is replayed even where the finish or a plain
        // module was laid, so the budget does not shift later random results.
        if (!c.onlyStraight) engine::Random::Range(2, 8);
        engine::Random::Range(0, 2);
        engine::Random::Range(0, 1);
        engine::Random::Value();
        EXPECT_EQ(engine::Random::Range(0, 1 << 30), after) << "segments left " << c.segmentsLeft;
    }
}

TEST(TrackGenerator, OffsetFollowsTheLastHeadingAndMirror) {
    EXPECT_EQ(TrackGenerator::ModuleOffset(Dir::Up, 0.0f, 10.0f, false), glm::vec2(0.0f, 10.0f));
    // Mirroring negates x first, then the exit is turned with the heading. Here (2, 10) becomes
    // (-2, 10), and a quarter turn to the left maps (x, y) to (-y, x), giving (-10, -2).
    EXPECT_EQ(TrackGenerator::ModuleOffset(Dir::Left, 2.0f, 10.0f, true), glm::vec2(-10.0f, -2.0f));
    EXPECT_EQ(TrackGenerator::ModuleOffset(Dir::Down, 2.0f, 10.0f, false), glm::vec2(-2.0f, -10.0f));
    EXPECT_EQ(TrackGenerator::ModuleOffset(Dir::Right, 2.0f, 10.0f, false), glm::vec2(10.0f, -2.0f));
}

TEST(TrackGenerator, HeadingTablesAndRotations) {
    EXPECT_EQ(TrackGenerator::GetZRotation(Dir::Up), 0.0f);
    EXPECT_EQ(TrackGenerator::GetZRotation(Dir::Down), 180.0f);
    EXPECT_EQ(TrackGenerator::GetZRotation(Dir::Left), 90.0f);
    EXPECT_EQ(TrackGenerator::GetZRotation(Dir::Right), -90.0f);
    // A value that is none of the four headings gives no rotation.
    EXPECT_EQ(TrackGenerator::GetZRotation(static_cast<Dir>(7)), 0.0f);
}

// Laid end to end, every module's origin sits on the previous module's exit as placed in the
// world, mirrored or not, and a mirrored left turn turns the road right.
TEST(TrackGenerator, ModulesJoinExactlyAndMirrorsSwapTurns) {
    // Level 6 allows templates up to 11, so with ten of them each of the replaced modules 2 to 9
    // can be drawn.
    TrackWorld world(10, 6);
    auto& gen = world.Generator();
    for (int i = 2; i < 10; ++i) {
        const Turn turn = i % 3 == 0 ? Turn::Straight : i % 3 == 1 ? Turn::Left : Turn::Right;
        // Even straights end off centre, at 0.5, so a mirror applied to the module but not to its
        // offset would show up as a gap.
        const float endX = turn == Turn::Left ? -3.0f : turn == Turn::Right ? 3.0f : 0.5f;
        gen.modules[static_cast<std::size_t>(i)] = velkar::testing::TestModule("m" + std::to_string(i), turn, endX, 6.0f);
    }
    gen.GenerateNewTrack(false);
    int mirroredLefts = 0;
    for (int i = 0; i < 300; ++i) {
        Levels::SegmentsLeft = 100;
        // The old module, its exit and the heading are all read before the next call, which
        // replaces them. TransformPoint uses the module's real placement, mirror included, so the
        // expected point does not depend on ModuleOffset.
        engine::GameObject* before = gen.LastModuleObject();
        const TrackModule* last = gen.LastTrackModule();
        const glm::vec3 exitLocal{last->EndX, last->EndY, 0.0f};
        const glm::vec3 expected = before->transform().TransformPoint(exitLocal);
        const Dir heading = gen.CurrentDirection();
        gen.SetNextModule(false);
        const glm::vec3 origin = gen.LastModuleObject()->transform().position();
        ASSERT_NEAR(origin.x, expected.x, 1e-4f);
        ASSERT_NEAR(origin.y, expected.y, 1e-4f);
        const TrackModule* laid = gen.LastTrackModule();
        // The heading was read before laying, so this picks mirrored left turns entered while
        // going up, whose new heading must be right.
        if (laid->Direction == Turn::Left && laid->IsRotated && heading == Dir::Up) {
            EXPECT_EQ(gen.CurrentDirection(), Dir::Right);
            ++mirroredLefts;
        }
        // The laid module's up direction is the heading it was laid with.
        const glm::vec3 up = gen.LastModuleObject()->transform().up();
        const glm::vec2 want = heading == Dir::Up ? glm::vec2(0, 1) : heading == Dir::Down ? glm::vec2(0, -1)
                               : heading == Dir::Left ? glm::vec2(-1, 0) : glm::vec2(1, 0);
        ASSERT_NEAR(up.x, want.x, 1e-5f);
        ASSERT_NEAR(up.y, want.y, 1e-5f);
        world.Frames(1); // let the clean-up free faded pieces now and then
    }
    // Without at least one such module the check inside the loop would never have run.
    EXPECT_GT(mirroredLefts, 0);
}

TEST(TrackGenerator, ShieldBelowFifteenHundredthsOtherwiseGem) {
    EXPECT_TRUE(TrackGenerator::IsShieldDraw(0.0f));
    EXPECT_TRUE(TrackGenerator::IsShieldDraw(0.1499999f));
    // The limit itself already means a gem, so the comparison has to be strict.
    EXPECT_FALSE(TrackGenerator::IsShieldDraw(0.15f));
    EXPECT_FALSE(TrackGenerator::IsShieldDraw(1.0f));
}

TEST(TrackGenerator, EveryModuleAfterTheFirstCarriesOneItemAndOneGate) {
    TrackWorld world(20, 3);
    world.Generator().GenerateNewTrack(false);
    for (int i = 0; i < 30; ++i) {
        Levels::SegmentsLeft = 100;
        world.Generator().SetNextModule(false);
    }
    int shields = 0;
    const auto modules = world.Modules();
    for (std::size_t i = 0; i < modules.size(); ++i) {
        int items = 0, gates = 0;
        for (engine::Transform* child : modules[i]->transform().children()) {
            const engine::GameObject& c = child->gameObject();
            if (c.CompareTag("Gem") || c.CompareTag("Shield")) ++items;
            if (c.CompareTag("Shield")) ++shields;
            if (c.GetComponent<ClosingGateScript>()) {
                ++gates;
                EXPECT_EQ(child->localPosition, glm::vec3(0.0f, 0.04f, 0.0f));
            }
        }
        // Only the start module, m0, carries neither item nor gate.
        const int expected = modules[i]->name == "m0" ? 0 : 1;
        EXPECT_EQ(items, expected) << modules[i]->name;
        EXPECT_EQ(gates, expected) << modules[i]->name;
    }
    // At a chance of 0.15 the thirty added modules average 4.5 shields, so none at all would
    // suggest that only gems are being placed.
    EXPECT_GT(shields, 0);
}

TEST(TrackGenerator, NewTrackStartsHeadingUpWithBudgetSpent) {
    TrackWorld world(10, 1);
    auto& gen = world.Generator();
    // A left turn in the pool lets the first track change heading, which the second track must not
    // inherit.
    gen.modules[3] = velkar::testing::TestModule("m3", Turn::Left, -3.0f, 3.0f);
    Levels::SegmentsLeft = 4;
    gen.GenerateNewTrack(false);
    EXPECT_EQ(Levels::SegmentsLeft, 1); // start module plus two
    // These calls use up the last segment and run the budget below zero, so it is set again before
    // the next track.
    for (int i = 0; i < 20; ++i) gen.SetNextModule(false);
    for (engine::GameObject* m : world.Modules()) engine::Destroy(m);
    Levels::SegmentsLeft = 4;
    gen.GenerateNewTrack(true);
    EXPECT_EQ(Levels::SegmentsLeft, 0); // plain module plus three
    const auto modules = world.Modules();
    // The old modules were destroyed first, so the four found here all belong to the new track.
    ASSERT_EQ(modules.size(), 4u);
    EXPECT_EQ(modules[0]->name, "m2");
    EXPECT_EQ(modules[0]->transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(modules[1]->name, "m2"); // the straight laid right after the first
    // Laid heading up again although the old track had turned.
    EXPECT_EQ(modules[1]->transform().position(), glm::vec3(0.0f, 10.0f, 0.0f));
    EXPECT_NEAR(modules[1]->transform().up().y, 1.0f, 1e-6f);
}

// A laid module starts invisible and gains speedOfFade alpha per second, its item with it, until
// it is opaque; the start module stays as it is.
TEST(TrackGenerator, LaidModulesFadeInWithTheirItemUntilOpaque) {
    TrackWorld world(20, 1);
    world.Generator().speedOfFade = 2.0f;
    world.Frames(1);
    world.Generator().GenerateNewTrack(false);
    const auto modules = world.Modules();
    ASSERT_EQ(modules.size(), 3u);
    auto alphaOf = [](const engine::GameObject* o) { return o->GetComponent<engine::SpriteRenderer>()->color.a; };
    auto itemOf = [](engine::GameObject* module) -> engine::GameObject* {
        for (engine::Transform* child : module->transform().children()) {
            engine::GameObject& c = child->gameObject();
            if (c.CompareTag("Gem") || c.CompareTag("Shield")) return &c;
        }
        return nullptr;
    };
    std::vector<float> before;
    for (const engine::GameObject* m : modules) before.push_back(alphaOf(m));
    EXPECT_EQ(before[0], 1.0f) << "the start module is laid opaque";
    // Not exactly 0, because a first step of the fade may already have run while the module was
    // being laid.
    for (std::size_t i = 1; i < modules.size(); ++i) EXPECT_LT(before[i], 0.1f) << modules[i]->name;

    world.Frames(1);
    for (std::size_t i = 1; i < modules.size(); ++i) {
        EXPECT_NEAR(alphaOf(modules[i]), before[i] + 2.0f / 60.0f, 1e-5f) << modules[i]->name;
    }
    // A frame adds 2 / 60, so these 30 add a full 1.0 on top of what the modules had, enough to
    // reach opaque from any starting value.
    world.Frames(30); // just over half a second at 2 per second
    for (engine::GameObject* m : modules) {
        EXPECT_GE(alphaOf(m), 1.0f) << m->name << " is not visible";
        // The last step may overshoot 1, but by less than the 2 / 60 of a single frame; more would
        // mean the fade did not stop.
        EXPECT_LT(alphaOf(m), 1.0f + 2.0f / 60.0f) << m->name << " kept fading after it was opaque";
        if (engine::GameObject* item = itemOf(m)) {
            const auto sprites = item->GetComponentsInChildren<engine::SpriteRenderer>();
            // An item without sprites would let the loop below pass without checking anything.
            ASSERT_FALSE(sprites.empty());
            for (const engine::SpriteRenderer* r : sprites) {
                // The whole colour is compared: the item stays white and has exactly its module's
                // alpha, overshoot included.
                EXPECT_EQ(r->color, glm::vec4(1.0f, 1.0f, 1.0f, alphaOf(m))) << m->name << "'s item";
            }
        } else {
            // A missing item is accepted for the start module alone.
            EXPECT_EQ(m, modules[0]) << m->name << " has no item";
        }
    }
}
