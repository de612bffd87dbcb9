#pragma once
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

class Transform;

// Arranges the active children of its object in rows of `columns` cells, left to right and top to
// bottom, each child's rectangle centred across its cell and touching the cell's top (a child's own
// children may hang below it, as a button under a picture does). The grid is centred horizontally
// in the object's rectangle and starts at its top. Children created at run time find their place in
// the frame they appear, before it is drawn. Only the children's anchors and positions are written.
class GridLayoutGroup final : public Component {
public:
    glm::vec2 cellSize{200.0f, 200.0f};
    glm::vec2 spacing{0.0f};
    int columns = 3;

    void LateUpdate() override { Arrange(); }
    // Places the children now.
    void Arrange();
    // The top centre of cell `index`, relative to the top centre of the rectangle.
    glm::vec2 CellTop(int index) const;
};

} // namespace engine
