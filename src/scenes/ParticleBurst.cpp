#include "scenes/ParticleBurst.h"

#include "scenes/SpriteArt.h"

#include "platform/render/ParticleSprites.h"
#include "platform/render/Shapes.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace velkar {

void ParticleBurst::Start() {
    if (!mesh) mesh = engine::Shapes::Share(engine::Shapes::Rect(1.0f, 1.0f));
    // The effect's own generator: visual scatter must not disturb the game's shared random sequence.
    // A small one: a burst starts with every gem picked up, and a Mersenne Twister's seeding alone
    // costs more than the rest of the burst's start.
    std::minstd_rand random(static_cast<uint32_t>(SlotIndex() * 2654435761u) | 1u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto* sprites = gameObject().AddComponent<engine::ParticleSprites>();
    sprites->mesh = mesh;
    sprites->sortingOrder = 50;
    sprites->drag = drag;
    sprites->lift = -0.05f;
    for (int i = 0; i < count; ++i) {
        const float s = size * (0.6f + 0.8f * unit(random));
        const glm::vec4 color = colors.empty() ? glm::vec4(1.0f) : colors[static_cast<std::size_t>(i) % colors.size()];
        const float angle = 6.2831853f * (static_cast<float>(i) + unit(random)) / static_cast<float>(count);
        const float speed = minSpeed + (maxSpeed - minSpeed) * unit(random);
        const float turn = spin * (unit(random) * 2.0f - 1.0f);
        sprites->pieces.push_back({glm::vec2(std::cos(angle), std::sin(angle)) * speed, turn, s, color});
    }
    pieces = sprites;
    if (flashRadius > 0.0f) {
        flash = AddSpriteChild(gameObject(), "Flash", engine::Shapes::Ring(0.84f, 1.0f, 40), flashColor, 49,
                               {0.0f, 0.0f, -0.05f});
        flash->transform().localScale = {flashRadius * 0.3f, flashRadius * 0.3f, 1.0f};
    }
}

void ParticleBurst::Update() {
    const float dt = engine::Time::deltaTime();
    age += dt;
    if (age >= lifetime) {
        engine::Destroy(&gameObject());
        return;
    }
    const float life = age / lifetime;
    // Pieces stay bright for most of their life and go out towards its end.
    const float fade = 1.0f - life * life * life;
    const float scale = 1.0f + (endScale - 1.0f) * life;
    if (engine::SpriteRenderer* f = flash.get()) {
        const float t = std::min(age / flashTime, 1.0f);
        const float radius = flashRadius * (0.3f + 0.7f * std::sqrt(t));
        f->transform().localScale = {radius, radius, 1.0f};
        f->color = {flashColor.r, flashColor.g, flashColor.b, flashColor.a * (1.0f - t) * (1.0f - t)};
        if (t >= 1.0f) engine::Destroy(&f->gameObject());
    }
    if (engine::ParticleSprites* p = pieces.get()) {
        p->age = age;
        p->scale = scale;
        p->alpha = fade;
    }
}

} // namespace velkar
