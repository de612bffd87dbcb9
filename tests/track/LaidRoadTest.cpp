#include "support/TrackWorld.h"

#include "scenes/TrackModuleData.h"
#include "track/LaidRoad.h"

#include "platform/runtime/Engine.h"

#include <functional>
#include <limits>

using namespace velkar;
using velkar::testing::TrackWorld;

namespace {

const std::vector<TrackModuleData>& Templates() {
    static const std::vector<TrackModuleData> templates = LoadTrackModules();
    return templates;
}

glm::vec2 World(const engine::GameObject& module, glm::vec2 local) {
    const glm::vec3 w = module.transform().TransformPoint({local.x, local.y, 0.0f});
    return {w.x, w.y};
}

// The outward side of an edge at its point i, in the module's own coordinates: the left edge's
// outside is to the left of the way it runs from the entry.
glm::vec2 Outward(const std::vector<glm::vec2>& edge, std::size_t i, bool left) {
    const glm::vec2 along = glm::normalize(edge[i + 1] - edge[i - 1]);
    const glm::vec2 toLeft{-along.y, along.x};
    return left ? toLeft : -toLeft;
}

} // namespace

// Every shipped template, laid plain and mirrored at a turned heading: its centre line and the
// hair past its exit are on the road; a little outside either edge, behind the entry or past the
// exit's overlap is off it.
TEST(LaidRoad, EveryTemplateIsOnTheRoadBetweenItsEdgesOnly) {
    TrackWorld w(Templates());
    engine::Engine& e = w.Engine();
    ASSERT_GE(Templates().size(), 3u);
    for (std::size_t index = 0; index < Templates().size(); ++index) {
        const TrackModuleData& data = Templates()[index];
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(data.name + (mirrored ? " mirrored" : ""));
            glm::quat rotation = engine::Rotation::AboutZ(90.0f);
            if (mirrored) rotation = engine::Rotation::HalfTurnX() * rotation;
            engine::GameObject* module = e.Instantiate(*w.Generator().modules[index], {7.0f, -3.0f, 0.0f}, rotation);
            LaidRoad road;
            road.Add(*module->GetComponent<TrackModule>());
            ASSERT_EQ(road.Count(), 1u);
            // The entry point itself lies on the outline, where the module before overlaps it.
            for (std::size_t i = 1; i < data.centerLine.size(); ++i) {
                const glm::vec2 p = data.centerLine[i];
                EXPECT_FALSE(road.IsOffRoad(World(*module, p))) << p.x << ", " << p.y;
            }
            const std::vector<glm::vec2>& left = data.edges[0];
            const std::vector<glm::vec2>& right = data.edges[1];
            for (const auto* edge : {&left, &right}) {
                for (std::size_t i = 1; i + 1 < edge->size(); ++i) {
                    const glm::vec2 out = (*edge)[i] + 0.05f * Outward(*edge, i, edge == &left);
                    const glm::vec2 in = (*edge)[i] - 0.05f * Outward(*edge, i, edge == &left);
                    EXPECT_TRUE(road.IsOffRoad(World(*module, out))) << "outside point " << i;
                    EXPECT_FALSE(road.IsOffRoad(World(*module, in))) << "inside point " << i;
                }
            }
            const glm::vec2 exit{data.endX, data.endY};
            const glm::vec2 ahead = glm::normalize(glm::vec2(-(right.back() - left.back()).y, (right.back() - left.back()).x));
            EXPECT_FALSE(road.IsOffRoad(World(*module, exit + 0.01f * ahead))) << "just past the exit";
            EXPECT_TRUE(road.IsOffRoad(World(*module, exit + 0.05f * ahead))) << "beyond the exit's overlap";
            EXPECT_TRUE(road.IsOffRoad(World(*module, {0.0f, -0.05f}))) << "behind the entry";
            engine::Destroy(module);
        }
    }
}

// Laid by the generator, the modules of a track meet without a gap: every point across each
// seam, and along the whole centre line, is on the road.
TEST(LaidRoad, SeamsOfALaidTrackHaveNoGap) {
    for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
        TrackWorld w(Templates(), 20);
        engine::Random::InitState(seed);
        TrackGenerator& g = w.Generator();
        g.GenerateNewTrack(false);
        for (int i = 0; i < 2; ++i) g.SetNextModule(false);
        const LaidRoad& road = g.Road();
        ASSERT_EQ(road.Count(), 5u);
        std::vector<engine::GameObject*> modules = w.Modules();
        for (engine::GameObject* module : modules) {
            const TrackModule& m = *module->GetComponent<TrackModule>();
            for (const glm::vec2 p : m.CenterLine) EXPECT_FALSE(road.IsOffRoad(World(*module, p))) << "seed " << seed;
        }
        for (std::size_t k = 0; k + 1 < modules.size(); ++k) {
            const TrackModuleData* data = nullptr;
            for (const TrackModuleData& d : Templates()) {
                if (d.name == modules[k]->name) data = &d;
            }
            ASSERT_NE(data, nullptr) << modules[k]->name;
            const glm::vec2 a = World(*modules[k], data->edges[0].back());
            const glm::vec2 b = World(*modules[k], data->edges[1].back());
            for (int s = 1; s < 50; ++s) {
                const glm::vec2 p = a + (b - a) * (static_cast<float>(s) / 50.0f);
                EXPECT_FALSE(road.IsOffRoad(p)) << "seed " << seed << ", seam after " << data->name << " at " << s;
            }
        }
    }
}

// Only modules still standing count, and with none standing there is no road to be off.
TEST(LaidRoad, DestroyedModulesLeaveTheRoad) {
    TrackWorld w(Templates());
    TrackGenerator& g = w.Generator();
    g.GenerateNewTrack(false);
    const LaidRoad& road = g.Road();
    std::vector<engine::GameObject*> modules = w.Modules();
    ASSERT_EQ(modules.size(), 3u);
    const glm::vec2 onStart{0.0f, 2.0f};
    EXPECT_FALSE(road.IsOffRoad(onStart));
    engine::Destroy(modules[0]); // freed at once outside a frame
    EXPECT_TRUE(road.IsOffRoad(onStart));
    EXPECT_EQ(road.Count(), 2u);
    for (std::size_t i = 1; i < modules.size(); ++i) engine::Destroy(modules[i]);
    EXPECT_EQ(road.Count(), 0u);
    EXPECT_FALSE(road.IsOffRoad(onStart));
    EXPECT_FALSE(road.IsOffRoad({1000.0f, 1000.0f}));
    // Marked in a frame, a module already stops counting before it is freed.
    g.GenerateNewTrack(false);
    EXPECT_EQ(road.Count(), 3u);
    bool checked = false;
    struct Marker : engine::Component {
        std::function<void()> during;
        void Update() override { during(); }
    };
    auto* marker = w.Engine().CreateObject("Marker")->AddComponent<Marker>();
    marker->during = [&] {
        if (checked) return;
        for (engine::GameObject* o : w.Engine().FindGameObjectsWithTag("track")) engine::Destroy(o);
        EXPECT_EQ(road.Count(), 0u);
        checked = true;
    };
    w.Frames(1);
    EXPECT_TRUE(checked);
}

// Laying a new track forgets the old one's modules, even those not yet destroyed.
TEST(LaidRoad, ANewTrackForgetsTheOldOne) {
    TrackWorld w(Templates());
    TrackGenerator& g = w.Generator();
    g.GenerateNewTrack(false);
    g.GenerateNewTrack(false);
    EXPECT_GT(w.Modules().size(), 3u); // some of the old track still stands
    EXPECT_EQ(g.Road().Count(), 3u);
}

// Edges that make no ground: nothing is inside, and a module with them is passed over.
TEST(RoadOutline, UnusableEdgesGiveNoGround) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<glm::vec2> right{{1.0f, 0.0f}, {1.0f, 4.0f}};
    struct Case {
        const char* name;
        std::vector<glm::vec2> left;
    };
    const Case cases[] = {
        {"no left edge", {}},
        {"a point that is not a number", {{-1.0f, 0.0f}, {nan, 4.0f}}},
        {"a point at infinity", {{-1.0f, 0.0f}, {-1.0f, inf}}},
    };
    for (const Case& c : cases) {
        const RoadOutline ground = RoadOutline::Between(c.left, right);
        EXPECT_TRUE(ground.Empty()) << c.name;
        EXPECT_FALSE(ground.Contains({0.0f, 2.0f})) << c.name;
    }
    const RoadOutline usable = RoadOutline::Between({{-1.0f, 0.0f}, {-1.0f, 4.0f}}, right);
    EXPECT_TRUE(usable.Contains({0.0f, 2.0f}));
    EXPECT_FALSE(usable.Contains({0.0f, nan}));
}
