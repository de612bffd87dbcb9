#pragma once
#include <glm/glm.hpp>

namespace engine {

// Where a canvas of fixed aspect sits in an output of any size: as large as fits, centred, with
// bars on the remaining sides. Origin and size are whole pixels so the bars' edges stay crisp.
struct Letterbox {
    glm::vec2 origin{0.0f}; // pixels
    glm::vec2 size{0.0f};   // pixels
    float scale = 1.0f;     // pixels per canvas unit

    // A canvas with no area counts as filling the output.
    static Letterbox Fit(glm::vec2 canvasSize, glm::vec2 outputSize);

    glm::vec2 ToPixel(glm::vec2 canvasPoint) const { return origin + canvasPoint * scale; }
    glm::vec2 ToCanvas(glm::vec2 pixel) const { return (pixel - origin) / scale; }
    bool FillsOutput(glm::vec2 outputSize) const {
        return origin.x <= 0.0f && origin.y <= 0.0f && size.x >= outputSize.x && size.y >= outputSize.y;
    }
};

} // namespace engine
