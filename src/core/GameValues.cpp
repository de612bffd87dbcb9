#include "core/GameValues.h"

namespace velkar {

// Filled in once the settings store exists.
std::string GameValues::AdmobId() { return {}; }
std::string GameValues::AdmobInterstitial() { return {}; }
std::string GameValues::AdmobRewardedVideo() { return {}; }
std::string GameValues::AdmobBanner() { return {}; }
std::string GameValues::AdmobStaticInterstitial() { return {}; }
std::string GameValues::AdmobNative() { return {}; }

} // namespace velkar
