#include "support/GameFixture.h"

#include "support/Screens.h"
#include "scenes/SteeringInput.h"
#include "track/Player.h"
#include "track/TrackModule.h"

#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"

#include <random>
#include <sstream>

using namespace velkar;
using velkar::testing::FreshInstall;
using velkar::testing::GameScene;

namespace {

bool InTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    auto side = [](glm::vec2 o, glm::vec2 u, glm::vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    // A hair of slack, so a point on the line between two triangles is on one of them.
    constexpr float slack = 1e-4f;
    return (d1 >= -slack && d2 >= -slack && d3 >= -slack) || (d1 <= slack && d2 <= slack && d3 <= slack);
}

// Whether `p` lies over the road surface a player sees: a triangle of some standing module's own mesh.
bool OverTheRoad(engine::Engine& e, glm::vec2 p) {
    for (engine::GameObject* o : e.FindGameObjectsWithTag("track")) {
        if (!o->GetComponent<TrackModule>()) continue;
        const auto* surface = o->GetComponent<engine::SpriteRenderer>();
        if (!surface || !surface->mesh) continue;
        const engine::Mesh& mesh = *surface->mesh;
        const engine::Transform& t = o->transform();
        auto world = [&](uint32_t i) {
            const glm::vec3 w = t.TransformPoint({mesh.vertices[i].x, mesh.vertices[i].y, 0.0f});
            return glm::vec2(w.x, w.y);
        };
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            if (InTriangle(p, world(mesh.indices[i]), world(mesh.indices[i + 1]), world(mesh.indices[i + 2]))) return true;
        }
    }
    return false;
}

enum class Steering { None, Random };

struct SoakRun {
    uint64_t seed;
    Steering steering;
    // Chance per frame that a ball without a shield is handed one, as if it had picked one up.
    double shieldChance;
    int frames;
};

struct SoakOutcome {
    int deaths = 0;
    int bounces = 0;
    int framesRolling = 0;
};

// Plays directed runs of the whole main scene on the headless clock and fails at the first frame
// that ends with a live ball that can touch the edge yet is not over the road.
SoakOutcome Soak(const SoakRun& run) {
    FreshInstall install;
    velkar::testing::TutorialDone();
    GameScene scene;
    engine::Random::InitState(run.seed);
    std::mt19937 fingers(static_cast<uint32_t>(run.seed));
    auto* menus = scene.Engine().CreateObject("Menus")->AddComponent<MenuPilot>();
    SoakOutcome outcome;
    int held = 0;     // -1 left, +1 right, 0 none
    int holdFor = 0;  // frames left of the current choice
    engine::Ref<Player> steered;
    auto release = [&] {
        SteeringInput::Press(scene.Manager().LeftButton.get(), SteeringInput::LeftPointerId, false);
        SteeringInput::Press(scene.Manager().RightButton.get(), SteeringInput::RightPointerId, false);
        held = 0;
    };
    for (int frame = 0; frame < run.frames; ++frame) {
        Player* ball = MainManager::player.get();
        if (ball && !steered.RefersTo(ball)) {
            release();
            steered = ball;
        }
        if (ball && ball->enabled() && run.steering == Steering::Random && --holdFor <= 0) {
            release();
            held = std::uniform_int_distribution<int>(-1, 1)(fingers);
            holdFor = std::uniform_int_distribution<int>(6, 60)(fingers);
            if (held < 0) SteeringInput::Press(scene.Manager().LeftButton.get(), SteeringInput::LeftPointerId, true);
            if (held > 0) SteeringInput::Press(scene.Manager().RightButton.get(), SteeringInput::RightPointerId, true);
        }
        if (ball && ball->enabled() && !Player::GodMode &&
            std::uniform_real_distribution<double>(0.0, 1.0)(fingers) < run.shieldChance) {
            Player::GodMode = true;
        }
        const bool shielded = Player::GodMode;
        scene.Frames(1);
        ball = MainManager::player.get();
        if (!ball || !ball->enabled()) continue;
        const auto* collider = ball->gameObject().GetComponent<engine::CircleCollider2D>();
        if (!collider || !collider->isActiveAndEnabled()) continue; // past the finish it cannot touch
        ++outcome.framesRolling;
        if (shielded && !Player::GodMode) ++outcome.bounces;
        const glm::vec3 p = ball->transform().position();
        if (!OverTheRoad(scene.Engine(), {p.x, p.y})) {
            const glm::vec3 h = ball->transform().up();
            ADD_FAILURE() << "seed " << run.seed << ", frame " << frame << ": a live ball at (" << p.x << ", " << p.y
                          << ") heading (" << h.x << ", " << h.y << ") is off the road";
            return outcome;
        }
    }
    outcome.deaths = menus->deaths;
    return outcome;
}

} // namespace

// Runs of every kind, unsteered and randomly steered, with the shields the road hands out and
// with shields handed out far more often, which makes the ball bounce along the edges.
TEST(OffRoadSoak, ALiveBallIsAlwaysOverTheRoad) {
    const SoakRun runs[] = {
        {3, Steering::None, 0.0, 12000},     {11, Steering::None, 0.02, 12000},
        {5, Steering::Random, 0.0, 12000},   {17, Steering::Random, 0.02, 12000},
        {23, Steering::Random, 0.2, 12000},  {29, Steering::None, 0.2, 12000},
        {31, Steering::Random, 0.05, 12000}, {37, Steering::Random, 1.0, 12000},
    };
    SoakOutcome total;
    for (const SoakRun& run : runs) {
        const SoakOutcome o = Soak(run);
        if (::testing::Test::HasFailure()) return;
        total.deaths += o.deaths;
        total.bounces += o.bounces;
        total.framesRolling += o.framesRolling;
    }
    // The soak must have done what it is for: many runs ended, many shields bounced.
    EXPECT_GT(total.deaths, 50);
    EXPECT_GT(total.bounces, 200);
    EXPECT_GT(total.framesRolling, 50000);
    RecordProperty("deaths", total.deaths);
    RecordProperty("bounces", total.bounces);
}
