/*
 * Widens the duration to a fixed 64-bit type, as long differs between platforms.
 */
#include "ui/AndroidVibration.h"

#include "platform/device/Vibration.h"

#include <cstdint>

namespace velkar {

void AndroidVibration::Vibrate(long milliseconds) { engine::Vibration::Vibrate(static_cast<int64_t>(milliseconds)); }

} // namespace velkar
