/*
 * Counts a timer down by frame time and passes what is left to the offer and its ring.
 */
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
    const float fraction = duration > 0.0f ? left / duration : 0.0f;
    SecondChanceFill* f = fill.get();
    if (f) {
        // Rounded up, so 4.2 seconds left shows as 5 and 0 appears only at the very end.
        f->secondsValue = static_cast<int>(std::ceil(left));
        f->fillValue = fraction;
    }
    Draw(fraction);
    if (left <= 0.0f) {
        // Set before the call, so that a restart through OnEnable during TimeIsOut would not be
        // undone.
        ended = true;
        if (f) f->TimeIsOut();
    }
}

void CountdownRing::Draw(float fraction) {
    if (engine::Image* image = ring.get()) image->fillAmount = fraction;
}

} // namespace velkar
