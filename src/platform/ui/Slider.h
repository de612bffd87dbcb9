#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

// A bar filled to `value` between minValue and maxValue; drawn by its object's Image as the track
// and `fillColor` for the filled part.
class Slider final : public Component {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    glm::vec4 fillColor{1.0f};
    glm::vec4 backColor{1.0f, 1.0f, 1.0f, 0.25f};
    float value() const { return value_; }
    void SetValue(float v);

private:
    float value_ = 0.0f;
};

} // namespace engine
