#pragma once
#include <string_view>

namespace engine::sdk {

// The attribution SDK: told who the player is and which application this is, then initialised.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void SetCustomerUserId(std::string_view id) = 0;
    virtual void SetDevKey(std::string_view key) = 0;
    virtual void SetAppId(std::string_view appId) = 0;
    // `callbackObject` names the object that receives the SDK's callbacks.
    virtual void Init(std::string_view devKey, std::string_view callbackObject) = 0;
};

} // namespace engine::sdk
