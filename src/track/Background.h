#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"

#include <array>
#include <glm/glm.hpp>
#include <vector>

namespace engine {
class Transform;
}

namespace velkar {

// Keeps the background layers centred on the grid cell nearest the ball, so a few tiles stand in
// for an endless background.
class Background final : public engine::Component {
public:
    static constexpr float BackgroundImageSize = 20.48f;
    static constexpr float GridSpaceBeetwen = 10.0f;
    static std::vector<int> GridSizes;
    engine::PrefabRef BackgroundTilePrefab;
    engine::Ref<engine::Transform> PlayerTransform;
    std::array<engine::Ref<engine::Transform>, 3> Grids;

    void GenerateGrid() {}
    void UpdateGrid();
    glm::vec3 GetClosestBackgroundPosition() const;
    void UpdateGridPostions();
    void Update() override;

    glm::vec3 CurrentPosition() const { return currentPosition; }

private:
    glm::vec3 currentPosition{0.0f};
};

} // namespace velkar
