/*
 * Each refresh compares the button's own active flag with the ad availability and calls SetActive
 * only when they differ.
 */
#include "ui/RewardedVideoOffer.h"

#include "services/AdmobManager.h"

#include "platform/runtime/GameObject.h"

namespace velkar {

void RewardedVideoOffer::Refresh() {
    engine::GameObject* button = offer.get();
    if (!button) return;
    const bool canShowVideo = AdmobManager::CanShowRewardedVideo();
    if (button->activeSelf() != canShowVideo) button->SetActive(canShowVideo);
}

} // namespace velkar
