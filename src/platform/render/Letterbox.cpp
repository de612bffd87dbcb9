/*
 * Scales the canvas by the smaller of the two side ratios and centres it, or fills the output when
 * either has no area.
 */
#include "platform/render/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(glm::vec2 canvasSize, glm::vec2 outputSize) {
    Letterbox box;
    outputSize = glm::max(outputSize, glm::vec2(0.0f));
    if (!(canvasSize.x > 0.0f && canvasSize.y > 0.0f) || outputSize.x <= 0.0f || outputSize.y <= 0.0f) {
        box.size = outputSize;
        box.scale = canvasSize.y > 0.0f && outputSize.y > 0.0f ? outputSize.y / canvasSize.y : 1.0f;
        return box;
    }
    box.scale = std::min(outputSize.x / canvasSize.x, outputSize.y / canvasSize.y);
    box.size = glm::min(glm::round(canvasSize * box.scale), outputSize);
    // An odd spare pixel goes after the box: 101 less 100 gives origin 0.
    box.origin = glm::floor((outputSize - box.size) * 0.5f);
    return box;
}

} // namespace engine
