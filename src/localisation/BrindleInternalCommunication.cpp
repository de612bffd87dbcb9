/*
 * Looks up strings in the application's resources and logs each answer; callers reach the
 * component through the static `instance`, which Awake sets.
 */
#include "localisation/BrindleInternalCommunication.h"

#include "platform/device/StringResources.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

namespace velkar {

void BrindleInternalCommunication::Awake() {
    // The last component to awake wins: a second one takes over here, while the first one's object
    // is still kept.
    instance = this;
    gameObject().engine().DontDestroyOnLoad(&gameObject());
}

std::optional<std::string> BrindleInternalCommunication::ReturnStringValueFromResources(std::string_view key) {
    std::optional<std::string> value = locales.empty() ? engine::StringResources::GetStringValueByKey(key)
                                                       : engine::StringResources::GetStringValueByKey(key, locales);
    // As the bridge would print a missing string.
    engine::Log::Info("valueToReturn: " + (value ? *value : std::string("null")));
    // A missing string is "null" only in the log; the caller gets nullopt.
    return value;
}

} // namespace velkar
