#pragma once
#include <glm/glm.hpp>
#include <string>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace velkar {

// A UI element under `parent` placed by anchors, pivot, position and size (canvas units, y down).
engine::GameObject* UiObject(engine::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
// An element filling its parent.
engine::GameObject* Stretch(engine::GameObject& parent, const std::string& name);
// A text label centred on `position` from `anchor`.
engine::Text* Label(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size, float fontSize, glm::vec4 color, bool bold = true);

// The room a caption keeps from the rounded ends of a pill-shaped button `height` high.
float ButtonPadding(float height);

// An icon at the left end of a button of `size`, and its label in the rest, a gap apart: the
// centres from the button's centre (x) and the label's width, for a caption of `fontSize`.
struct IconAndLabel {
    float iconX = 0.0f;
    float labelX = 0.0f;
    float labelWidth = 0.0f;
};
IconAndLabel LayIconAndLabel(glm::vec2 size, float iconWidth, float fontSize);

} // namespace velkar
