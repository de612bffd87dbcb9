#pragma once
#include <string_view>

namespace engine::sdk {

// Log levels of the usage-analytics SDK, from the most detailed to the least.
enum class UsageLogLevel { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Assert = 7 };

struct UsageAnalyticsOptions {
    bool crashReporting = false;
    bool logEnabled = false;
    UsageLogLevel logLevel = UsageLogLevel::Warn;
    bool messaging = false;
};

// Session and crash reporting; started once with its options and API key.
class UsageAnalyticsSdk {
public:
    virtual ~UsageAnalyticsSdk() = default;
    virtual void Start(const UsageAnalyticsOptions& options, std::string_view apiKey) = 0;
};

// Gathers the options in the SDK's builder style and starts the SDK with them.
class UsageAnalyticsBuilder {
public:
    explicit UsageAnalyticsBuilder(UsageAnalyticsSdk& sdk) : sdk_(sdk) {}
    UsageAnalyticsBuilder& WithCaptureUncaughtExceptions(bool on) {
        options_.crashReporting = on;
        return *this;
    }
    UsageAnalyticsBuilder& WithLogEnabled(bool on) {
        options_.logEnabled = on;
        return *this;
    }
    UsageAnalyticsBuilder& WithLogLevel(UsageLogLevel level) {
        options_.logLevel = level;
        return *this;
    }
    UsageAnalyticsBuilder& WithMessaging(bool on) {
        options_.messaging = on;
        return *this;
    }
    void Build(std::string_view apiKey) { sdk_.Start(options_, apiKey); }

private:
    UsageAnalyticsSdk& sdk_;
    UsageAnalyticsOptions options_;
};

} // namespace engine::sdk
