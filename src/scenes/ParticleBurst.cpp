#include "scenes/ParticleBurst.h"

#include "scenes/SpriteArt.h"

#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <cmath>
#include <random>

namespace velkar {

void ParticleBurst::Start() {
    if (!mesh) mesh = engine::Shapes::Share(engine::Shapes::Rect(1.0f, 1.0f));
    // The effect's own generator: visual scatter must not disturb the game's shared random sequence.
    std::mt19937 random(static_cast<uint32_t>(SlotIndex() * 2654435761u));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const float s = size * (0.6f + 0.8f * unit(random));
        const glm::vec4 color = colors[static_cast<std::size_t>(i) % colors.size()];
        engine::SpriteRenderer* r = AddSpriteChild(gameObject(), "Particle", mesh, color, 50, {0.0f, 0.0f, -0.05f});
        r->transform().localScale = {s, s, 1.0f};
        const float angle = 6.2831853f * (static_cast<float>(i) + unit(random)) / static_cast<float>(count);
        const float speed = minSpeed + (maxSpeed - minSpeed) * unit(random);
        pieces.push_back({r, glm::vec2(std::cos(angle), std::sin(angle)) * speed, color,
                          spin * (unit(random) * 2.0f - 1.0f)});
    }
}

void ParticleBurst::Update() {
    const float dt = engine::Time::deltaTime();
    age += dt;
    if (age >= lifetime) {
        engine::Destroy(&gameObject());
        return;
    }
    const float fade = 1.0f - age / lifetime;
    const float slow = std::exp(-drag * dt);
    for (Piece& p : pieces) {
        engine::SpriteRenderer* r = p.renderer.get();
        if (!r) continue;
        engine::Transform& t = r->transform();
        p.velocity *= slow;
        // Pieces move in world terms even if the effect was spawned rotated.
        t.SetPosition(t.position() + glm::vec3(p.velocity * dt, 0.0f));
        t.RotateZ(p.spin * dt);
        r->color = {p.color.r, p.color.g, p.color.b, p.color.a * fade};
    }
}

} // namespace velkar
