#pragma once
#include <string_view>

namespace engine::sdk {

// One connection of the install-attribution SDK, bound to an API key.
class InstallAttributionInstance {
public:
    virtual ~InstallAttributionInstance() = default;
    virtual void Connect() = 0;
    virtual void SendEvent(std::string_view name) = 0;
};

class InstallAttributionSdk {
public:
    virtual ~InstallAttributionSdk() = default;
    // The instance for that key; the same key gives the same instance.
    virtual InstallAttributionInstance& GetInstance(std::string_view apiKey) = 0;
};

} // namespace engine::sdk
