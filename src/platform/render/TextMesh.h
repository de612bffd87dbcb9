#pragma once
#include "platform/render/FontFamily.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

// A text standing in the world at its object's place, as opposed to a label on the canvas.
class TextMesh final : public Component {
public:
    std::string text;
    float characterSize = 1.0f;  // world units per line
    glm::vec4 color{1.0f};
    FontFamily font = FontFamily::Regular;
};

} // namespace engine
