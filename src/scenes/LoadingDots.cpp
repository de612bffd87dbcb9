#include "scenes/LoadingDots.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"

#include <cmath>

namespace velkar {

void LoadingDots::Update() {
    elapsed_ = std::fmod(elapsed_ + engine::Time::deltaTime(), period);
    const float phase = elapsed_ / period;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (!dots[i]) continue;
        // Each dot peaks a third of a round after the one before it.
        const float offset = static_cast<float>(i) / static_cast<float>(dots.size());
        const float wave = 0.5f + 0.5f * std::cos(6.2831853f * (phase - offset));
        dots[i]->color.a = 0.25f + 0.75f * wave;
    }
}

} // namespace velkar
