/*
 * Start creates every piece as a child object and Update moves and fades them by age, so count,
 * size, colors and the speed range take effect only if set before Start runs.
 */
#include "scenes/UiBurst.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <random>

namespace velkar {

void UiBurst::Start() {
    engine::Engine& e = gameObject().engine();
    // A generator of its own: an effect must not move the road's shared random sequence.
    std::minstd_rand random(static_cast<uint32_t>(e.FrameCount()) * 2654435761u + 1u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* o = e.CreateObject("Piece");
        o->transform().SetParent(&transform(), false);
        auto* rect = o->AddComponent<engine::RectTransform>();
        rect->sizeDelta = {size, size * 0.6f};
        auto* image = o->AddComponent<engine::Image>();
        image->raycastTarget = false;
        image->cornerRadius = size * 0.2f;
        // Angles run from 0 to -pi, so with y down each piece starts sideways or upward; -pi/2 is
        // straight up.
        const float angle = -3.1415926f * unit(random);
        const float speed = minSpeed + (maxSpeed - minSpeed) * unit(random);
        // Colours repeat in order: with three, piece 3 takes colour 0 again. The list needs at
        // least one entry.
        const glm::vec4 color = colors[static_cast<std::size_t>(i) % colors.size()];
        image->color = color;
        pieces.push_back({rect, image, glm::vec2(std::cos(angle), std::sin(angle)) * speed, color});
    }
}

void UiBurst::Update() {
    const float dt = engine::Time::deltaTime();
    age += dt;
    if (age >= lifetime) {
        engine::Destroy(&gameObject());
        return;
    }
    const float alpha = 1.0f - age / lifetime;
    for (Piece& p : pieces) {
        p.velocity.y += gravity * dt;
        if (auto* rect = p.rect.get()) rect->anchoredPosition += p.velocity * dt;
        // Fading scales the stored colour's alpha, not the image's current one, which would
        // compound from frame to frame.
        if (auto* image = p.image.get()) image->color = glm::vec4(glm::vec3(p.color), p.color.a * alpha);
    }
}

} // namespace velkar
