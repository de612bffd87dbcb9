/*
 * Passes start-up and the app-activation event to the social SDK if there is one; the event needs
 * an initialised SDK, and without it an error is logged.
 */
#include "services/FacebookManager.h"

#include "platform/log/Log.h"
#include "platform/sdk/LocalSdks.h"

namespace velkar {

void FacebookManager::Initialize() {
    if (engine::sdk::SocialSdk* sdk = engine::sdk::Social()) sdk->Init();
}

void FacebookManager::LogAppStartedEvent() {
    engine::sdk::SocialSdk* sdk = engine::sdk::Social();
    if (sdk && sdk->IsInitialized()) {
        sdk->LogAppEvent("fb_mobile_activate_app");
    } else {
        engine::Log::Error("FACEBOOK FAILED");
    }
}

} // namespace velkar
