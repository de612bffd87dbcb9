#pragma once
#include "shop/BallName.h"

#include "platform/runtime/Prefab.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace velkar {

// The ball's picture in the shop: a mesh in the unit square with per-vertex colours.
struct BallSprite {
    std::vector<glm::vec2> unitVertices;
    std::vector<uint32_t> indices;
    std::vector<glm::vec4> vertexColors;
};
using BallSpriteRef = std::shared_ptr<const BallSprite>;

// One catalogue record; copied wherever it is passed. The empty record stands for a ball that
// has no record: `Default`, price 0, no picture, no template.
struct BallAsset {
    BallName Name = BallName::Default;
    int Prize = 0;
    BallSpriteRef ShopSprite;
    engine::PrefabRef Prefab;
};

} // namespace velkar
