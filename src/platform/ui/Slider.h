#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

// A bar filled to `value` between minValue and maxValue. It draws a back bar in `backColor` over
// its whole rectangle and a bar in `fillColor` from the left edge to the value, after the object's
// own graphics (a back colour with alpha 0 leaves the track to an Image of the object).
class Slider final : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    glm::vec4 fillColor{1.0f};
    glm::vec4 backColor{1.0f, 1.0f, 1.0f, 0.25f};
    float cornerRadius = 0.0f;
    float value() const { return value_; }
    // Sets the value, clamped to the range; a value that is not a number is refused with a log line.
    void SetValue(float v);
    // The value as a fraction 0..1 of the range (0 for an empty range).
    float normalizedValue() const;

private:
    float value_ = 0.0f;
};

} // namespace engine
