#include "scenes/CountdownRing.h"

#include "ui/SecondChanceFill.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"

#include <cmath>

namespace velkar {

void CountdownRing::OnEnable() {
    remaining = duration;
    ended = false;
    if (SecondChanceFill* f = fill.get()) f->secondsValue = static_cast<int>(std::ceil(duration));
    Draw(1.0f);
}

void CountdownRing::Update() {
    if (ended) return;
    remaining -= engine::Time::deltaTime();
    const float left = remaining > 0.0f ? remaining : 0.0f;
    SecondChanceFill* f = fill.get();
    if (f) {
        f->secondsValue = static_cast<int>(std::ceil(left));
        f->fillValue = duration > 0.0f ? left / duration : 0.0f;
    }
    Draw(duration > 0.0f ? left / duration : 0.0f);
    if (left <= 0.0f) {
        ended = true;
        if (f) f->TimeIsOut();
    }
}

void CountdownRing::Draw(float fraction) {
    engine::Image* image = ring.get();
    if (!image) return;
    constexpr int Steps = 48;
    constexpr float Inner = 0.38f, Outer = 0.5f;
    const int steps = static_cast<int>(std::ceil(Steps * fraction));
    image->unitVertices.clear();
    image->indices.clear();
    if (steps <= 0) return;
    // Clockwise from twelve o'clock, in the unit square with y down.
    for (int i = 0; i <= steps; ++i) {
        const float a = 6.2831853f * fraction * static_cast<float>(i) / static_cast<float>(steps);
        const glm::vec2 dir{std::sin(a), -std::cos(a)};
        image->unitVertices.push_back(glm::vec2(0.5f) + dir * Inner);
        image->unitVertices.push_back(glm::vec2(0.5f) + dir * Outer);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(steps); ++i) {
        const uint32_t k = 2 * i;
        image->indices.insert(image->indices.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
    }
}

} // namespace velkar
