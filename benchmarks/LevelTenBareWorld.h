#pragma once
// The physics of the level-ten run written straight on Box2D: the yardstick for the game frame.
#include "LevelTenRun.h"

#include "core/MainManager.h"

#include "platform/physics/Collider2D.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <vector>

namespace benchfixture {

// Every static collider of the run as it stands, copied into a world of its own as the road would
// be written without our layer (outlines as chain shapes, gems and gates as sensors), with a bullet
// ball that rolls the path the game's ball rolled over the next second. Step() is one frame of it.
class LevelTenBareWorld {
public:
    static constexpr int PathFrames = 60;

    explicit LevelTenBareWorld(LevelTenRun& run) : world_(b2Vec2(0.0f, 0.0f)) {
        for (const auto& object : run.engine.Objects()) {
            if (object->IsDestroyed() || OnMovingObject(*object)) continue;
            for (const auto& component : object->components()) {
                const auto* collider = dynamic_cast<const engine::Collider2D*>(component.get());
                if (collider && collider->InWorld()) AddStatic(*collider);
            }
        }
        for (int i = 0; i < PathFrames; ++i) {
            run.Frame();
            if (engine::GameObject* ball = velkar::MainManager::InstantiatedBall.get()) {
                const glm::vec3 p = ball->transform().position();
                path_.emplace_back(p.x, p.y);
            }
        }
        if (path_.empty()) path_.emplace_back(0.0f, 0.0f);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.bullet = true;
        def.fixedRotation = true;
        def.allowSleep = false;
        def.position = path_.front();
        ball_ = world_.CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = BallRadius();
        ball_->CreateFixture(&shape, 1.0f);
    }

    void Step() {
        const std::size_t next = (frame_ + 1) % path_.size();
        if (next == 0) ball_->SetTransform(path_.front(), 0.0f);
        ball_->SetLinearVelocity((1.0f / FrameTime) * (path_[next] - ball_->GetPosition()));
        world_.Step(FrameTime, 8, 3);
        frame_ = next;
    }

    int BodyCount() const { return world_.GetBodyCount(); }

private:
    static constexpr float FrameTime = 1.0f / 60.0f;

    static bool OnMovingObject(const engine::GameObject& object) {
        for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
            if (t->gameObject().GetComponent<engine::Rigidbody2D>()) return true;
        }
        return false;
    }

    static float BallRadius() {
        if (engine::GameObject* ball = velkar::MainManager::InstantiatedBall.get()) {
            if (auto* circle = ball->GetComponent<engine::CircleCollider2D>()) {
                return engine::BuildGeometry(*circle, b2Vec2(0.0f, 0.0f)).radius;
            }
        }
        return 0.27f;
    }

    void AddStatic(const engine::Collider2D& collider) {
        const engine::ColliderGeometry g = engine::BuildGeometry(collider, b2Vec2(0.0f, 0.0f));
        b2BodyDef def;
        b2Body* body = world_.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.isSensor = collider.isTrigger;
        switch (g.kind) {
        case engine::ColliderGeometry::Kind::Circle: {
            b2CircleShape circle;
            circle.m_p = g.center;
            circle.m_radius = g.radius;
            fixture.shape = &circle;
            body->CreateFixture(&fixture);
            break;
        }
        case engine::ColliderGeometry::Kind::Polygon: {
            b2PolygonShape polygon;
            polygon.Set(g.points.data(), static_cast<int32>(g.points.size()));
            fixture.shape = &polygon;
            body->CreateFixture(&fixture);
            break;
        }
        case engine::ColliderGeometry::Kind::Edges: {
            // Segments that join end to end become one chain; a break starts the next one.
            std::vector<b2Vec2> run;
            auto flush = [&] {
                if (run.size() >= 2) {
                    b2ChainShape chain;
                    chain.CreateChain(run.data(), static_cast<int32>(run.size()), run.front(), run.back());
                    fixture.shape = &chain;
                    body->CreateFixture(&fixture);
                }
                run.clear();
            };
            for (std::size_t i = 0; i + 1 < g.points.size(); i += 2) {
                if (run.empty() || !(run.back() == g.points[i])) {
                    flush();
                    run.push_back(g.points[i]);
                }
                run.push_back(g.points[i + 1]);
            }
            flush();
            break;
        }
        case engine::ColliderGeometry::Kind::None: break;
        }
    }

    b2World world_;
    b2Body* ball_ = nullptr;
    std::vector<b2Vec2> path_;
    std::size_t frame_ = 0;
};

} // namespace benchfixture
