#pragma once
#include "shop/BallAsset.h"

#include "platform/runtime/Prefab.h"

#include <vector>

namespace velkar {

struct EffectTemplates {
    engine::PrefabRef explosion;
    engine::PrefabRef confetti;
    engine::PrefabRef gemParticles;
};

// The ball's collider radius in world units.
inline constexpr float BallRadius = 0.3f;
// Where a new ball stands on the start module.
inline constexpr float BallStartY = 1.5f;

// The nine balls of the shop with their prices, pictures and templates.
std::vector<BallAsset> MakeBallCatalogue(const EffectTemplates& effects);

} // namespace velkar
