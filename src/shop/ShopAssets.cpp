/*
 * Scans the shared catalogue and returns copies, so a caller's record outlives later catalogue
 * changes.
 */
#include "shop/ShopAssets.h"

namespace velkar {

std::vector<BallAsset> ShopAssets::BallsArray;

BallAsset ShopAssets::Find(BallName name) {
    for (const BallAsset& asset : BallsArray) {
        if (asset.Name == name) return asset;
    }
    return BallAsset{};
}

} // namespace velkar
