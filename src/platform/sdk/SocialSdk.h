#pragma once
#include <string_view>

namespace engine::sdk {

// The social network's SDK: initialised once, then app events by name.
class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual void Init() = 0;
    virtual bool IsInitialized() const = 0;
    // An app event with no value and no parameters.
    virtual void LogAppEvent(std::string_view name) = 0;
};

} // namespace engine::sdk
