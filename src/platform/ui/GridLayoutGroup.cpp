/*
 * Gives each counted child the next cell in hierarchy order and rewrites its anchors and position
 * on every LateUpdate.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace engine {

glm::vec2 GridLayoutGroup::CellTop(int index) const {
    // At least one column, so the remainder and division below never divide by zero.
    const int perRow = std::max(columns, 1);
    const int column = index % perRow;
    const int row = index / perRow;
    const float rowWidth = static_cast<float>(perRow) * cellSize.x + static_cast<float>(perRow - 1) * spacing.x;
    // With three 200-unit columns and no spacing, index 4 is column 1, row 1, at (0, 200).
    return {-rowWidth * 0.5f + cellSize.x * 0.5f + static_cast<float>(column) * (cellSize.x + spacing.x),
            static_cast<float>(row) * (cellSize.y + spacing.y)};
}

void GridLayoutGroup::Arrange() {
    int index = 0;
    for (Transform* child : transform().children()) {
        GameObject& c = child->gameObject();
        // A child destroyed this frame still hangs here until the frame ends; it takes no cell.
        if (!c.activeSelf() || c.IsDestroyed()) continue;
        if (auto* rect = c.GetComponent<RectTransform>()) {
            rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
            // The pivot term puts the top edge on the cell's top: a centred pivot on an 80-high
            // child moves it down 40.
            rect->anchoredPosition = CellTop(index) + (rect->pivot - glm::vec2(0.5f, 0.0f)) * rect->sizeDelta;
        }
        // A child without a RectTransform still uses up a cell.
        ++index;
    }
}

} // namespace engine
