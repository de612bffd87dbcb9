/*
 * Small builders that turn positions, sizes and colours into ScreenItem values for the caller to
 * list; they draw nothing themselves.
 */
#include "platform/render/ScreenItems.h"

namespace engine {

ScreenItem ScreenBox(glm::vec2 position, glm::vec2 size, glm::vec4 color, float radius) {
    // Zero, negative or NaN radii give a plain Rect, though the radius is still passed on.
    return ScreenItem::Shape(radius > 0.0f ? ScreenItem::Kind::RoundedRect : ScreenItem::Kind::Rect, position, size,
                             color, radius);
}

ScreenItem ScreenCircle(glm::vec2 centre, float radius, glm::vec4 color) {
    return ScreenItem::Shape(ScreenItem::Kind::Circle, centre, {radius, radius}, color);
}

ScreenItem ScreenLabel(std::string text, glm::vec2 position, glm::vec2 size, float fontSize, glm::vec4 color,
                       TextAlign align, bool bold) {
    return ScreenItem::Label(std::move(text), position, size, fontSize, color, align, bold);
}

} // namespace engine
