#pragma once
#include "platform/render/DrawList.h"

#include <string>

namespace engine {

// Items for screens drawn by hand (platform overlays, benchmarks), in canvas units.

// A filled rectangle from its top-left corner, with corners rounded by `radius` when above 0.
ScreenItem ScreenBox(glm::vec2 position, glm::vec2 size, glm::vec4 color, float radius = 0.0f);
// A filled disc about `centre`.
ScreenItem ScreenCircle(glm::vec2 centre, float radius, glm::vec4 color);
// One line of text placed in the box at `position` of `size`.
ScreenItem ScreenLabel(std::string text, glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
                       TextAlign align = TextAlign::Center, bool bold = false);

} // namespace engine
