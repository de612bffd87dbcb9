#include "platform/render/ScreenItems.h"

namespace engine {

ScreenItem ScreenBox(glm::vec2 position, glm::vec2 size, glm::vec4 color, float radius) {
    ScreenItem item;
    item.kind = radius > 0.0f ? ScreenItem::Kind::RoundedRect : ScreenItem::Kind::Rect;
    item.position = position;
    item.size = size;
    item.color = color;
    item.cornerRadius = radius;
    return item;
}

ScreenItem ScreenCircle(glm::vec2 centre, float radius, glm::vec4 color) {
    ScreenItem item;
    item.kind = ScreenItem::Kind::Circle;
    item.position = centre;
    item.size = {radius, radius};
    item.color = color;
    return item;
}

ScreenItem ScreenLabel(std::string text, glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
                       TextAlign align, bool bold) {
    ScreenItem item;
    item.kind = ScreenItem::Kind::Text;
    item.text = std::move(text);
    item.position = position;
    item.size = size;
    item.fontSize = fontSize;
    item.color = color;
    item.align = align;
    item.bold = bold;
    return item;
}

} // namespace engine
