#pragma once
#include <functional>
#include <optional>
#include <string_view>

namespace engine::sdk {

// The outcome of the analytics SDK's start-up check; 0 means it can be used.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The SDK's own name of a status, as its notices and logs spell it.
std::string_view StatusName(DependencyStatus status);
std::optional<DependencyStatus> StatusFromName(std::string_view name);

// Named game events for the analytics service.
class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // Checks (and fixes) what the SDK needs; the notice comes once, later, on a thread of the SDK.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> notice) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    // An event by name, with no parameters. Any thread.
    virtual void LogEvent(std::string_view name) = 0;
};

} // namespace engine::sdk
