#include "ui/AndroidToast.h"

#include "platform/device/Toast.h"
#include "platform/log/Log.h"

#include <atomic>

namespace velkar {
namespace {

// Stays empty: there is no Android bridge on the desktop, and the in-game overlay shows toasts.
const std::string androidObject;
std::atomic<bool> overlayEnabled{false};

} // namespace

void AndroidToast::Initialize() { overlayEnabled.store(true, std::memory_order_release); }

void AndroidToast::ShowToast(std::string message, int Length, engine::FontFamily font) {
    if (!overlayEnabled.load(std::memory_order_acquire)) {
        engine::Log::Error("AndroidToast: not initialised, toast not shown: " + message);
        return;
    }
    engine::Toast::Show(message, Length, font);
}

const std::string& AndroidToast::AndroidObject() { return androidObject; }

bool AndroidToast::Initialized() { return overlayEnabled.load(std::memory_order_acquire); }

} // namespace velkar
