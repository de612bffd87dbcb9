#pragma once
#include "scenes/BallTemplates.h"
#include "scenes/TrackModuleData.h"

#include "platform/render/Material.h"
#include "platform/runtime/Prefab.h"

#include <vector>

namespace velkar {

// Shared colours of the road's pieces; the track material is the one the level themes colour.
struct TrackMaterials {
    engine::MaterialRef track;
    engine::MaterialRef edge;
    engine::MaterialRef gem;
    engine::MaterialRef shield;
    engine::MaterialRef gate;     // a gate's posts and closing halves
    engine::MaterialRef gateHint; // the faint line an open gate shows across the road
    engine::MaterialRef marker;
};

engine::PrefabRef MakeModulePrefab(const TrackModuleData& data, const TrackMaterials& materials);
std::vector<engine::PrefabRef> MakeModulePrefabs(const std::vector<TrackModuleData>& data, const TrackMaterials& materials);
engine::PrefabRef MakeGatePrefab(const TrackMaterials& materials);
engine::PrefabRef MakeGemPrefab(const TrackMaterials& materials);
engine::PrefabRef MakeShieldPrefab(const TrackMaterials& materials);
EffectTemplates MakeEffectTemplates();

} // namespace velkar
