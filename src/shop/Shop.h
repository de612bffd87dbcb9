#pragma once
#include "shop/BallAsset.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Prefab.h"

namespace engine {
class Transform;
} // namespace engine

namespace velkar {

// The ball shop's grid: one entry per ball, each with the one button that fits it (select an owned
// ball, the selected mark, or the price that opens the buy panel). Sits on the game manager's
// object, next to the UiController that opens its panels.
class Shop final : public engine::Component {
public:
    // Scene values; the code never writes them.
    float BallImageWidth = 220.0f;
    float BallImageHeight = 220.0f;
    engine::PrefabRef OwnedButtonPrefab;
    engine::PrefabRef PrizeButtonPrefab;
    engine::PrefabRef SelectedButtonPrefab;
    // The grid's container: its children are the ball entries and nothing else.
    engine::Ref<engine::Transform> BallSelectContent;

    // At scene start, once the gem balance and the selected ball are loaded.
    void Initialize();
    // Flushes the preferences, then builds the grid again from the stored ownership and the
    // current selection; the old entries go at the end of the frame.
    void UpdateShop();

    // A gem pack's button: sends its tap event and asks the store for the pack (index 0 to 4).
    void StartPurchase(int purchaseIndex);
    // The store delivered pack `index`: its gems are credited and its success event sent.
    void PurchaseSuccesfull(int index);
};

} // namespace velkar
