#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace engine::sdk::NotificationLaunch {

// The callback data of the reminder notification through which this launch was opened; none when
// the application was started otherwise. Set once by the application before the game starts.
std::optional<std::string> OpenedCallbackData();
void SetOpenedCallbackData(std::optional<std::string> data);

} // namespace engine::sdk::NotificationLaunch
