#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Transform.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {

// The scene of both benchmarks: 20 road modules of 10 units laid up the y axis, each with a left
// and a right outline of 20 points (40 outlines), a gem and a gate across the road (40 triggers),
// and one ball of radius 0.27 rolling up the middle at 3 units per second, 60 frames per second.
constexpr int Modules = 20;
constexpr float ModuleLength = 10.0f;
constexpr int OutlinePoints = 20;
constexpr float HalfWidth = 1.5f;
constexpr float BallRadius = 0.27f;
constexpr float FrameTime = 1.0f / 60.0f;
constexpr float BallSpeed = 3.0f;
constexpr float RoadEnd = Modules * ModuleLength - 5.0f;

// One side's outline of a module in the module's own space: a gentle wave so segments differ.
std::vector<glm::vec2> Outline(float side) {
    std::vector<glm::vec2> points;
    for (int i = 0; i < OutlinePoints; ++i) {
        const float y = ModuleLength * static_cast<float>(i) / (OutlinePoints - 1);
        points.push_back({side * (HalfWidth + 0.2f * std::sin(y)), y});
    }
    return points;
}

constexpr glm::vec2 GemAt{0.6f, 3.0f};
constexpr glm::vec2 GateAt{0.0f, 1.0f};
constexpr glm::vec2 GateSize{2.0f * HalfWidth, 0.2f};

void BM_PhysicsWorldStep(benchmark::State& state) {
    Engine engine;
    PhysicsWorld physics(engine);
    for (int m = 0; m < Modules; ++m) {
        engine.BeginBuild();
        GameObject* module = engine.CreateObject("Module");
        module->tag = "track";
        module->transform().localPosition = {0.0f, m * ModuleLength, 0.0f};
        for (float side : {-1.0f, 1.0f}) {
            GameObject* edge = engine.CreateObject("Edge");
            edge->tag = "track";
            edge->transform().SetParent(&module->transform(), false);
            edge->AddComponent<ChainCollider2D>()->points = Outline(side);
        }
        GameObject* gem = engine.CreateObject("Gem");
        gem->tag = "Gem";
        gem->transform().SetParent(&module->transform(), false);
        gem->transform().localPosition = glm::vec3(GemAt, 0.0f);
        auto* gemCollider = gem->AddComponent<CircleCollider2D>();
        gemCollider->radius = 0.3f;
        gemCollider->isTrigger = true;
        GameObject* gate = engine.CreateObject("Gate");
        gate->tag = "Gate";
        gate->transform().SetParent(&module->transform(), false);
        gate->transform().localPosition = glm::vec3(GateAt, 0.0f);
        auto* gateCollider = gate->AddComponent<BoxCollider2D>();
        gateCollider->size = GateSize;
        gateCollider->isTrigger = true;
        engine.EndBuild();
    }
    engine.BeginBuild();
    GameObject* ball = engine.CreateObject("Ball");
    ball->tag = "Player";
    ball->AddComponent<CircleCollider2D>()->radius = BallRadius;
    ball->AddComponent<Rigidbody2D>();
    engine.EndBuild();
    Transform& t = ball->transform();
    t.localPosition = {0.0f, 0.5f, 0.0f};
    engine.Step(FrameTime); // sets the frame time the physics step reads

    for (auto _ : state) {
        const float y = t.localPosition.value().y + BallSpeed * FrameTime;
        t.localPosition = {0.0f, y > RoadEnd ? 0.5f : y, 0.0f};
        physics.AfterUpdate();
    }
    state.counters["bodies"] = physics.BodyCount();
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

// The same scene straight on Box2D, as it would be written without our layer: chain shapes,
// sensors, a bullet ball driven by its velocity. Its time is the yardstick for the one above.
void BM_Box2DBareStep(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    for (int m = 0; m < Modules; ++m) {
        const b2Vec2 origin(0.0f, m * ModuleLength);
        for (float side : {-1.0f, 1.0f}) {
            std::vector<b2Vec2> points;
            for (const glm::vec2& p : Outline(side)) points.emplace_back(p.x, p.y);
            b2BodyDef def;
            def.position = origin;
            b2Body* body = world.CreateBody(&def);
            b2ChainShape chain;
            chain.CreateChain(points.data(), static_cast<int32>(points.size()), points.front() - b2Vec2(0.0f, 1.0f),
                              points.back() + b2Vec2(0.0f, 1.0f));
            body->CreateFixture(&chain, 0.0f);
        }
        b2BodyDef gemDef;
        gemDef.position = origin + b2Vec2(GemAt.x, GemAt.y);
        b2CircleShape gem;
        gem.m_radius = 0.3f;
        b2FixtureDef gemFixture;
        gemFixture.shape = &gem;
        gemFixture.isSensor = true;
        world.CreateBody(&gemDef)->CreateFixture(&gemFixture);
        b2BodyDef gateDef;
        gateDef.position = origin + b2Vec2(GateAt.x, GateAt.y);
        b2PolygonShape gate;
        gate.SetAsBox(0.5f * GateSize.x, 0.5f * GateSize.y);
        b2FixtureDef gateFixture;
        gateFixture.shape = &gate;
        gateFixture.isSensor = true;
        world.CreateBody(&gateDef)->CreateFixture(&gateFixture);
    }
    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.bullet = true;
    ballDef.fixedRotation = true;
    ballDef.allowSleep = false;
    ballDef.position.Set(0.0f, 0.5f);
    b2Body* ball = world.CreateBody(&ballDef);
    b2CircleShape ballShape;
    ballShape.m_radius = BallRadius;
    ball->CreateFixture(&ballShape, 1.0f);

    for (auto _ : state) {
        if (ball->GetPosition().y > RoadEnd) ball->SetTransform(b2Vec2(0.0f, 0.5f), 0.0f);
        ball->SetLinearVelocity(b2Vec2(0.0f, BallSpeed));
        world.Step(FrameTime, 8, 3);
    }
    state.counters["bodies"] = world.GetBodyCount();
}
BENCHMARK(BM_Box2DBareStep)->Unit(benchmark::kMicrosecond);

} // namespace
