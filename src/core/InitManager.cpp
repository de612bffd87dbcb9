#include "core/InitManager.h"

#include "platform/device/DeviceId.h"
#include "platform/sdk/LocalSdks.h"
#include "platform/settings/Settings.h"

namespace velkar {

std::string InitManager::APPS_FLYER_DEV_KEY() { return engine::Settings::GetString("attribution.devKey"); }

void InitManager::InitAppsFlyer() {
    engine::sdk::AttributionSdk* sdk = engine::sdk::Attribution();
    if (!sdk) return;
    const std::string devKey = APPS_FLYER_DEV_KEY();
    sdk->SetCustomerUserId(engine::DeviceId::UniqueIdentifier());
    sdk->SetDevKey(devKey);
    sdk->SetAppId(engine::Settings::GetString("store.packageId"));
    sdk->Init(devKey, "AppsFlyerTrackerCallbacks");
}

} // namespace velkar
