/*
 * Reads the API key from the settings on construction and, when the scene starts, builds the
 * usage-analytics session with it, with messaging, verbose logging and uncaught-exception capture
 * on; without an SDK nothing starts.
 */
#include "services/FlurryManager.h"

#include "platform/sdk/LocalSdks.h"
#include "platform/settings/Settings.h"

namespace velkar {

FlurryManager::FlurryManager() : FLURRY_API_KEY(engine::Settings::GetString("usageAnalytics.apiKey")) {}

void FlurryManager::Start() {
    engine::sdk::UsageAnalyticsSdk* sdk = engine::sdk::UsageAnalytics();
    if (!sdk) return;
    engine::sdk::UsageAnalyticsBuilder(*sdk)
        .WithCaptureUncaughtExceptions(true)
        .WithLogEnabled(true)
        .WithLogLevel(engine::sdk::UsageLogLevel::Verbose)
        .WithMessaging(true)
        .Build(FLURRY_API_KEY);
}

} // namespace velkar
