/*
 * Sends durations through AndroidVibration and checks what arrives in the log, in the static
 * counters of Vibration and in a rumble handler that the fixture installs to record them.
 */
#include "ui/AndroidVibration.h"

#include "platform/device/Vibration.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using velkar::AndroidVibration;

namespace {

class AndroidVibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vibration::SetRumbleHandler([this](int64_t ms) { rumbles.push_back(ms); });
    }
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed;
    // a later vibration would otherwise write into a dead object.
    void TearDown() override { Vibration::SetRumbleHandler({}); }
    std::vector<int64_t> rumbles;
};

} // namespace

TEST_F(AndroidVibrationTest, ReachesLogAndRumbleWhateverTheSoundSetting) {
    const velkar_test::ScratchDir dir;
    PlayerPrefs::Open(dir.File("prefs.json"));
    PlayerPrefs::SetInt("VelkarSoundSetting", 0);

    Log::Capture log;
    // The count is static and carries over between tests, so only its growth is compared.
    const int calls = Vibration::CallCount();
    AndroidVibration::Vibrate(500);
    AndroidVibration::Vibrate(200);
    EXPECT_EQ(Vibration::CallCount(), calls + 2);
    EXPECT_EQ(Vibration::LastDuration(), 200);
    EXPECT_EQ(rumbles, (std::vector<int64_t>{500, 200}));
    EXPECT_TRUE(log.Contains("Vibrate 500 ms"));
    EXPECT_TRUE(log.Contains("Vibrate 200 ms"));
    PlayerPrefs::Close();
}

TEST_F(AndroidVibrationTest, NegativeDurationIsRefused) {
    Log::Capture log;
    const int calls = Vibration::CallCount();
    AndroidVibration::Vibrate(-5);
    // A refused duration is logged but neither counted nor passed to the handler.
    EXPECT_EQ(Vibration::CallCount(), calls);
    EXPECT_TRUE(rumbles.empty());
    EXPECT_TRUE(log.Contains("Vibrate: negative duration -5 ms ignored"));
}

TEST_F(AndroidVibrationTest, DisconnectedRumbleStillLogs) {
    // An empty handler takes the place of the recording one, so the log is the only output left.
    Vibration::SetRumbleHandler({});
    Log::Capture log;
    AndroidVibration::Vibrate(30);
    EXPECT_TRUE(rumbles.empty());
    EXPECT_TRUE(log.Contains("Vibrate 30 ms"));
}
