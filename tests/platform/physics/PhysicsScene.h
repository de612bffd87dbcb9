/*
 * Builds small physics worlds for tests and records the contacts they produce. The builder
 * functions assemble an object inside a Building scope, Run steps the engine, and each built
 * object's ContactLog collects the notices it receives, which tests read through LogOf. Balls
 * carry a Rigidbody2D and a Mover; the other shapes have neither and stay where they are put.
 */
#pragma once
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace physicstest {

// Keeps what each notice said; `other` is compared as an address only.
struct ContactLog : engine::Component {
    std::vector<engine::Contact> contacts;
    // Runs parallel to contacts: frames[i] is the engine's frame count when contacts[i] arrived.
    std::vector<int64_t> frames;
    std::function<void(const engine::Contact&)> onContact;
    void OnContactBegin(const engine::Contact& contact) override {
        contacts.push_back(contact);
        frames.push_back(gameObject().engine().FrameCount());
        // Called after recording, so the notice is already kept when the hook destroys objects,
        // this one included.
        if (onContact) onContact(contact);
    }
    int Count(const std::string& tag) const {
        int n = 0;
        for (const auto& c : contacts) n += c.otherTag == tag ? 1 : 0;
        return n;
    }
};

// Moves its object by a fixed step every frame, as the ball's own motion does.
struct Mover : engine::Component {
    glm::vec2 step{0.0f};
    // The step is per frame and ignores the frame time: 20 frames at 0.1 move the object 2 units
    // whatever dt Run is given.
    void Update() override { transform().localPosition += glm::vec3(step, 0.0f); }
};

// Components added inside wake together when it ends, after their fields are set, as with templates.
struct Building {
    engine::Engine& engine;
    explicit Building(engine::Engine& e) : engine(e) { engine.BeginBuild(); }
    // Runs as a builder returns, so the caller gets an object that is already awake. Tests that
    // change a collider's size, radius or offset after that call Refresh() on it.
    ~Building() { engine.EndBuild(); }
};

// One engine with its physics world, and builders for the objects the tests need.
struct PhysicsScene {
    engine::Engine engine;
    // Must stay declared after engine: it is constructed from it and, as the later member,
    // destroyed before it.
    engine::PhysicsWorld physics{engine};

    engine::GameObject* Ball(glm::vec2 position, glm::vec2 stepPerFrame = {0, 0}, float radius = 0.25f) {
        Building group(engine);
        engine::GameObject* ball = engine.CreateObject("Ball");
        ball->tag = "Player";
        ball->transform().localPosition = glm::vec3(position, 0.0f);
        ball->AddComponent<engine::CircleCollider2D>()->radius = radius;
        ball->AddComponent<engine::Rigidbody2D>();
        ball->AddComponent<Mover>()->step = stepPerFrame;
        ball->AddComponent<ContactLog>();
        return ball;
    }

    engine::GameObject* Chain(std::vector<glm::vec2> points, std::string tag = "track", bool loop = false) {
        Building group(engine);
        engine::GameObject* edge = engine.CreateObject("Edge");
        edge->tag = std::move(tag);
        auto* chain = edge->AddComponent<engine::ChainCollider2D>();
        chain->points = std::move(points);
        chain->loop = loop;
        edge->AddComponent<ContactLog>();
        return edge;
    }

    engine::GameObject* Box(glm::vec2 center, glm::vec2 size, std::string tag, bool trigger) {
        Building group(engine);
        // Uses tag as the object's name, so it has to come before the move on the next line.
        engine::GameObject* box = engine.CreateObject(tag);
        box->tag = std::move(tag);
        box->transform().localPosition = glm::vec3(center, 0.0f);
        auto* collider = box->AddComponent<engine::BoxCollider2D>();
        collider->size = size;
        collider->isTrigger = trigger;
        box->AddComponent<ContactLog>();
        return box;
    }

    engine::GameObject* Gem(glm::vec2 center, float radius = 0.3f) {
        Building group(engine);
        engine::GameObject* gem = engine.CreateObject("Gem");
        gem->tag = "Gem";
        gem->transform().localPosition = glm::vec3(center, 0.0f);
        auto* collider = gem->AddComponent<engine::CircleCollider2D>();
        collider->radius = radius;
        collider->isTrigger = true;
        gem->AddComponent<ContactLog>();
        return gem;
    }

    void Run(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
};

// The object must carry a ContactLog, as those from Ball, Chain, Box and Gem do; one made directly
// with CreateObject has none. The reference is valid only while the object lives.
inline ContactLog& LogOf(engine::GameObject* object) { return *object->GetComponent<ContactLog>(); }

} // namespace physicstest
