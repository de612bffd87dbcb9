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
    // The locales whose values are asked for, in the desktop's form ("ja", "de_DE"); empty for the
    // desktop's own.
    std::string locales;

    void Awake() override;
    // The value stored under `key` for the device's language (or `locales`); nullopt when there is none.
    std::optional<std::string> ReturnStringValueFromResources(std::string_view key);
};

} // namespace velkar
