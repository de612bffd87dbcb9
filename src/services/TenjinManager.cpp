/*
 * Scene start and each return from pause fetch the SDK's instance for the same key and connect it;
 * the "App Open" event is sent only from Start, after its Connect.
 */
#include "services/TenjinManager.h"

#include "platform/sdk/LocalSdks.h"
#include "platform/settings/Settings.h"

namespace velkar {

TenjinManager::TenjinManager() : apiKey(engine::Settings::GetString("installAttribution.apiKey")) {}

void TenjinManager::Start() {
    engine::sdk::InstallAttributionSdk* sdk = engine::sdk::InstallAttribution();
    if (!sdk) return;
    engine::sdk::InstallAttributionInstance& instance = sdk->GetInstance(apiKey);
    instance.Connect();
    instance.SendEvent("App Open");
}

void TenjinManager::OnApplicationPause(bool paused) {
    if (paused) return;
    if (engine::sdk::InstallAttributionSdk* sdk = engine::sdk::InstallAttribution()) sdk->GetInstance(apiKey).Connect();
}

} // namespace velkar
