#pragma once
#include "platform/runtime/Component.h"

#include <optional>
#include <string>
#include <string_view>

namespace velkar {

// Asks the application's own resources for a string value by key; its object outlives the scene
// it was made in.
class BrindleInternalCommunication final : public engine::Component {
public:
    static inline engine::Ref<BrindleInternalCommunication> instance;

    void Awake() override;
    // The value stored under `key` for the device's language; nullopt when there is none.
    std::optional<std::string> ReturnStringValueFromResources(std::string_view key);
};

} // namespace velkar
