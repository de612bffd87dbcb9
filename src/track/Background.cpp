/*
 * Snaps the player's position to the nearest multiple of the tile size each frame and moves the
 * layers when that cell changes.
 */
#include "track/Background.h"

#include "platform/runtime/Transform.h"

#include <cmath>

namespace velkar {

std::vector<int> Background::GridSizes{3, 3, 5};

void Background::Update() {
    if (PlayerTransform) UpdateGrid();
}

void Background::UpdateGrid() {
    const glm::vec3 p = GetClosestBackgroundPosition();
    const glm::vec3 d = p - currentPosition;
    // Neighbouring cells lie 20.48 apart, so this tiny threshold stops just the frames that stay
    // in the same cell. The stored cell starts at the origin, so nothing moves until the player
    // leaves it.
    if (glm::dot(d, d) < 1e-10f) return;
    currentPosition = p;
    UpdateGridPostions();
}

glm::vec3 Background::GetClosestBackgroundPosition() const {
    const engine::Transform* player = PlayerTransform.get();
    if (!player) return currentPosition;
    // For example, x = 35 gives 35 / 20.48, about 1.71, which rounds to 2 and yields 40.96.
    const glm::vec3 p = player->position();
    // Halves go to the even neighbour (the default rounding mode), as the cell rule wants.
    const float x = std::nearbyint(p.x / BackgroundImageSize) * BackgroundImageSize;
    const float y = std::nearbyint(p.y / BackgroundImageSize) * BackgroundImageSize;
    return {x, y, 0.0f};
}

void Background::UpdateGridPostions() {
    for (std::size_t k = 0; k < Grids.size(); ++k) {
        if (engine::Transform* layer = Grids[k].get()) {
            // Slots 0, 1 and 2 land at depths 10, 20 and 30.
            layer->SetPosition({currentPosition.x, currentPosition.y, GridSpaceBeetwen * static_cast<float>(k + 1)});
        }
    }
}

} // namespace velkar
