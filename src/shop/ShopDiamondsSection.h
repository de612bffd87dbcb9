#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

#include <vector>

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace velkar {

// The shop's gem section: keeps its gems-for-a-video button in step with whether a rewarded video
// can be shown (refreshed every 2 s of game time while the section is open, so it stands still
// with game time), and writes the store's price of each pack on the pack's button, or shows the
// store's notice while the store failed to start.
class ShopDiamondsSection final : public engine::Component {
public:
    // Scene references.
    engine::Ref<engine::GameObject> videoActiveButton;
    engine::Ref<engine::GameObject> videoInactiveButton;
    // The price label of each pack's button, in pack order.
    std::vector<engine::Ref<engine::Text>> priceTexts;
    // Says that the store is unavailable and will be asked again.
    engine::Ref<engine::GameObject> storeNotice;

    static constexpr float RefreshSeconds = 2.0f;

    void SetButtons();

    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowPrices();
};

} // namespace velkar
