#pragma once
#include "scenes/Themes.h"
#include "scenes/TrackModuleData.h"
#include "scenes/TrackTemplates.h"
#include "shop/BallAsset.h"

#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/runtime/Prefab.h"

#include <array>
#include <vector>

namespace velkar {

// What the main scene is built from that belongs to no object: its colours, the sky's stars, the
// road's templates read from their files and the other templates. Making them is most of the work
// of building the scene, which the boot scene spreads over the splash's frames.
struct MainSceneAssets {
    Themes themes;
    TrackMaterials materials;
    engine::MaterialRef starsMaterial;
    // The stars of the background layers 1 to 3, in that order.
    std::array<engine::MeshRef, 3> skies;
    engine::PrefabRef gate;
    engine::PrefabRef gem;
    engine::PrefabRef shield;
    std::vector<engine::PrefabRef> modules;
    std::vector<BallAsset> balls;
};

// Makes MainSceneAssets a piece at a time, the sound effects' clips (SoundEffects) among them;
// each piece takes about as long as one road module's file or one clip.
class MainSceneAssetsMaker {
public:
    // Makes the next piece; false when every piece was made.
    bool MakeNext();
    // The assets, after making whatever is left. The maker starts over.
    MainSceneAssets Take();

private:
    int step_ = 0;
    MainSceneAssets assets_;
    TrackModuleReader reader_;
    std::vector<TrackModuleData> modules_;
};

// The stars of background layer `slot` (1 to 3): `cells` x `cells` tiles of scattered stars.
engine::MeshRef SkyStars(int slot, int cells);

} // namespace velkar
