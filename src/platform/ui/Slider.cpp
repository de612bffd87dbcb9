/*
 * Holds the slider's value within its limits and converts it to a fill fraction.
 */
#include "platform/ui/Slider.h"

#include "platform/log/Log.h"
#include "platform/runtime/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::SetValue(float v) {
    if (std::isnan(v)) {
        Log::Error("Slider " + gameObject().name + " refused a value that is not a number");
        return;
    }
    // The limits may be given in either order, but std::clamp needs the lower one first.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    value_ = std::clamp(v, low, high);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    if (!(std::abs(range) > 0.0f)) return 0.0f;
    // Reversed limits work too: from 10 to 0, a value of 2.5 gives 0.75.
    return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

} // namespace engine
