/*
 * Keeps one optional text for the whole process under a mutex and returns it by copy, so a later
 * set cannot disturb a reader.
 */
#include "platform/sdk/NotificationLaunch.h"

#include <mutex>

namespace engine::sdk::NotificationLaunch {
namespace {
std::mutex mutex;
std::optional<std::string> opened;
} // namespace

std::optional<std::string> OpenedCallbackData() {
    std::lock_guard lock(mutex);
    return opened;
}

void SetOpenedCallbackData(std::optional<std::string> data) {
    std::lock_guard lock(mutex);
    opened = std::move(data);
}

} // namespace engine::sdk::NotificationLaunch
