#pragma once

namespace velkar {

// Makes the device vibrate. Vibration has no setting of its own: it does not follow the sound setting.
class AndroidVibration {
public:
    AndroidVibration() = delete;
    static void Vibrate(long milliseconds);
};

} // namespace velkar
