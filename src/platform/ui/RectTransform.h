#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

// Placement of a UI element inside its parent's rectangle, in canvas units (y down).
// anchorMin/anchorMax are fractions of the parent rectangle; with equal anchors the element has
// a fixed `sizeDelta` and sits at `anchoredPosition` from the anchor, its `pivot` on that point.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    struct Rect {
        glm::vec2 min{0.0f};
        glm::vec2 size{0.0f};
        bool Contains(glm::vec2 p) const {
            return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
        }
    };
    // The element's rectangle on the canvas, resolved through its parents.
    Rect CanvasRect() const;
    float width() const { return CanvasRect().size.x; }
    float height() const { return CanvasRect().size.y; }
};

} // namespace engine
