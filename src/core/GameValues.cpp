/*
 * Fetches each ad identifier from the settings under its own "ads." key at the moment of the call;
 * nothing is kept here, so a repeated call looks the setting up again.
 */
#include "core/GameValues.h"

#include "platform/settings/Settings.h"

namespace velkar {

std::string GameValues::AdmobId() { return engine::Settings::GetString("ads.appId"); }
std::string GameValues::AdmobInterstitial() { return engine::Settings::GetString("ads.interstitial"); }
std::string GameValues::AdmobRewardedVideo() { return engine::Settings::GetString("ads.rewardedVideo"); }
std::string GameValues::AdmobBanner() { return engine::Settings::GetString("ads.banner"); }
std::string GameValues::AdmobStaticInterstitial() { return engine::Settings::GetString("ads.staticInterstitial"); }
std::string GameValues::AdmobNative() { return engine::Settings::GetString("ads.native"); }

} // namespace velkar
