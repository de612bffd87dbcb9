/*
 * Builds canvas elements from code: UiObject creates and places one, Stretch and Label are built
 * on it, and the remaining functions work out where a button's caption goes.
 */
#include "scenes/UiBuild.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace velkar {

engine::GameObject* UiObject(engine::GameObject& parent, const std::string& name, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    engine::GameObject* o = parent.engine().CreateObject(name);
    o->transform().SetParent(&parent.transform(), false);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return o;
}

// The anchors sit in the parent's opposite corners and the extra size is zero, so the element
// follows the parent's size.
engine::GameObject* Stretch(engine::GameObject& parent, const std::string& name) {
    return UiObject(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

// Both anchors are the same point, so `size` is the label's own size whatever the parent's. The
// caller fills in the text.
engine::Text* Label(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 position,
                    glm::vec2 size, float fontSize, glm::vec4 color, bool bold) {
    engine::GameObject* o = UiObject(parent, name, anchor, anchor, {0.5f, 0.5f}, position, size);
    auto* text = o->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->color = color;
    text->bold = bold;
    return text;
}

float ButtonPadding(float height) { return height * 0.25f; }

// For a 400 by 100 button, an icon 40 wide and a font size of 40, the padding is 25 and the gap
// 12: the icon is centred at -155, and the label spans -123 to 175, so its centre is 26 and its
// width 298.
IconAndLabel LayIconAndLabel(glm::vec2 size, float iconWidth, float fontSize) {
    const float pad = ButtonPadding(size.y);
    const float left = -size.x * 0.5f + pad;
    const float labelLeft = left + iconWidth + fontSize * 0.3f;
    const float labelRight = size.x * 0.5f - pad;
    return {left + iconWidth * 0.5f, (labelLeft + labelRight) * 0.5f, labelRight - labelLeft};
}

} // namespace velkar
