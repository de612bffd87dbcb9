#pragma once
#include "shop/BallAsset.h"

#include "platform/runtime/Component.h"

#include <vector>

namespace velkar {

// Holds the ball catalogue and publishes it class-wide when created, before any scene start.
class ShopAssets final : public engine::Component {
public:
    std::vector<BallAsset> BallAssets;
    static std::vector<BallAsset> BallsArray;

    void Awake() override { BallsArray = BallAssets; }

    // The first record of BallsArray with that name, or the empty record.
    static BallAsset Find(BallName name);
};

} // namespace velkar
