#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

// Placement of a UI element inside its parent's rectangle, in canvas units (y down, so anchor and
// pivot fractions count from the top-left corner). anchorMin/anchorMax are fractions of the parent
// rectangle; with equal anchors the element has a fixed `sizeDelta` and sits at `anchoredPosition`
// from the anchor, its `pivot` on that point. With stretched anchors `sizeDelta` is added to the
// stretched size. The object's local scale (x, y) scales the element and its children about the
// pivot; position and rotation of the transform are not used.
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

    // Where an element ends up: its rectangle as laid out, and the scale and offset that its own and
    // its parents' scales add on the way to the canvas.
    struct Placement {
        Rect layout;
        glm::vec2 scale{1.0f};
        glm::vec2 offset{0.0f};
        Rect ToCanvas() const;
    };

    // The element's rectangle on its canvas, resolved through its parents up to the nearest Canvas
    // (whose rectangle is (0, 0) to referenceSize). Objects without a RectTransform in between pass
    // their parent's rectangle on; with no Canvas above, the top parent is an empty rectangle at (0, 0).
    Rect CanvasRect() const;
    float width() const { return CanvasRect().size.x; }
    float height() const { return CanvasRect().size.y; }

    // This element's placement inside a parent placed at `parent`.
    Placement Place(const Placement& parent) const;
};

} // namespace engine
