/*
 * Polls rather than waits for events: while the section is open, a repeating call asks the ad
 * service and the store for their present state and overwrites the buttons and labels from the
 * answers.
 */
#include "shop/ShopDiamondsSection.h"

#include "services/AdmobManager.h"
#include "shop/MyIAPManager.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace velkar {

void ShopDiamondsSection::OnEnable() {
    InvokeRepeating(&ShopDiamondsSection::SetButtons, "SetButtons", 0.0f, RefreshSeconds);
}

// The name must match the one given to InvokeRepeating, or the refresh would go on after closing.
void ShopDiamondsSection::OnDisable() { CancelInvoke("SetButtons"); }

void ShopDiamondsSection::SetButtons() {
    ShowPrices();
    const bool canShowVideo = AdmobManager::CanShowRewardedVideo();
    if (engine::GameObject* o = videoActiveButton.get()) o->SetActive(canShowVideo);
    if (engine::GameObject* o = videoInactiveButton.get()) o->SetActive(!canShowVideo);
}

void ShopDiamondsSection::ShowPrices() {
    const MyIAPManager* purchases = MyIAPManager::instance.get();
    const bool failed = purchases && purchases->StoreFailed();
    if (engine::GameObject* notice = storeNotice.get()) notice->SetActive(failed);
    for (std::size_t i = 0; i < priceTexts.size(); ++i) {
        engine::Text* label = priceTexts[i].get();
        // Skipping keeps the index, so later labels still show their own pack's price.
        if (!label) continue;
        // Until the store has answered, the button waits for its price.
        std::string price = purchases ? purchases->PriceText(static_cast<int>(i)) : std::string{};
        if (price.empty()) price = failed ? "\u2013" : "...";
        label->text = std::move(price);
    }
}

} // namespace velkar
