#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioTestClips.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace engine;
using audiotest::Beep;

namespace {

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        audiotest::UseDummyDriverIfUnset();
        ASSERT_TRUE(AudioDevice::Open()) << "the dummy driver should always open";
    }
    void TearDown() override {
        for (AudioDevice::Voice v : voices) AudioDevice::Stop(v);
    }
    std::vector<AudioDevice::Voice> voices;
};

} // namespace

TEST_F(AudioDeviceTest, PlaysClipsOfAnyRateOverlapping) {
    EXPECT_EQ(AudioDevice::Frequency(), 44100);
    for (int rate : {44100, 22050, 8000, 48000}) {
        const AudioDevice::Voice v = AudioDevice::Play(Beep("beep", 1.0f, rate), 0.75f);
        ASSERT_TRUE(v.valid()) << rate;
        voices.push_back(v);
    }
    for (AudioDevice::Voice v : voices) {
        EXPECT_TRUE(AudioDevice::IsPlaying(v));
        EXPECT_NEAR(AudioDevice::Volume(v), 0.75f, 1.0f / 128);
    }
    EXPECT_GE(AudioDevice::PlayingCount(), 4);
}

TEST_F(AudioDeviceTest, NothingToPlayGivesNoVoice) {
    auto empty = std::make_shared<AudioClip>();
    auto noRate = Beep("no rate", 0.1f);
    std::const_pointer_cast<AudioClip>(noRate)->sampleRate = 0;
    EXPECT_FALSE(AudioDevice::Play(nullptr, 1.0f).valid());
    EXPECT_FALSE(AudioDevice::Play(empty, 1.0f).valid());
    EXPECT_FALSE(AudioDevice::Play(noRate, 1.0f).valid());
}

TEST_F(AudioDeviceTest, AddsChannelsWhenAllAreBusy) {
    AudioDevice::Close(); // starts again from the first few channels, whatever ran before
    ASSERT_TRUE(AudioDevice::Open());
    const AudioClipRef clip = Beep("long", 2.0f);
    const int start = AudioDevice::ChannelCount();
    for (int i = 0; i < start + 8; ++i) {
        const AudioDevice::Voice v = AudioDevice::Play(clip, 1.0f);
        ASSERT_TRUE(v.valid()) << i;
        voices.push_back(v);
    }
    EXPECT_GT(AudioDevice::ChannelCount(), start);
}

// Headless play runs game time far ahead of real time, so sounds can pile up past the last
// channel: then the oldest play makes way and every new one is still heard.
TEST_F(AudioDeviceTest, OnceEveryChannelSoundsTheOldestPlayMakesWay) {
    AudioDevice::Close();
    ASSERT_TRUE(AudioDevice::Open());
    const AudioClipRef clip = Beep("long", 3.0f);
    std::vector<AudioDevice::Voice> plays;
    for (int i = 0; i < 300; ++i) {
        const AudioDevice::Voice v = AudioDevice::Play(clip, 1.0f);
        ASSERT_TRUE(v.valid()) << i;
        plays.push_back(v);
    }
    voices.insert(voices.end(), plays.begin(), plays.end());
    const int channels = AudioDevice::ChannelCount();
    ASSERT_LT(channels, 300);
    const auto extra = static_cast<std::size_t>(300 - channels);
    for (std::size_t i = 0; i < extra; ++i) EXPECT_FALSE(AudioDevice::IsPlaying(plays[i])) << "play " << i;
    for (std::size_t i = extra; i < plays.size(); ++i) EXPECT_TRUE(AudioDevice::IsPlaying(plays[i])) << "play " << i;
}

TEST_F(AudioDeviceTest, FinishedVoiceNoLongerReachesItsChannel) {
    AudioDevice::Close(); // silence whatever earlier tests left, so channel reuse is predictable
    ASSERT_TRUE(AudioDevice::Open());
    const AudioDevice::Voice old = AudioDevice::Play(Beep("blip", 0.01f), 1.0f);
    ASSERT_TRUE(old.valid());
    ASSERT_TRUE(audiotest::WaitFor([&] { return !AudioDevice::IsPlaying(old); }, 2.0));
    // The lowest free channel is taken again, so the new play lands where the old one was.
    const AudioDevice::Voice next = AudioDevice::Play(Beep("beep", 1.0f), 1.0f);
    voices.push_back(next);
    ASSERT_EQ(next.channel, old.channel);
    AudioDevice::SetVolume(old, 0.1f);
    AudioDevice::Stop(old);
    EXPECT_FALSE(AudioDevice::IsPlaying(old));
    EXPECT_EQ(AudioDevice::Volume(old), -1.0f);
    EXPECT_TRUE(AudioDevice::IsPlaying(next));
    EXPECT_FLOAT_EQ(AudioDevice::Volume(next), 1.0f);
}

TEST_F(AudioDeviceTest, ReopensAfterClose) {
    const AudioClipRef clip = Beep("beep", 1.0f);
    const AudioDevice::Voice before = AudioDevice::Play(clip, 1.0f);
    ASSERT_TRUE(before.valid());
    AudioDevice::Close();
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioDevice::IsPlaying(before));
    // The cached conversion went with the device; the clip converts again on the new one.
    const AudioDevice::Voice after = AudioDevice::Play(clip, 1.0f);
    ASSERT_TRUE(after.valid());
    voices.push_back(after);
    EXPECT_TRUE(AudioDevice::IsPlaying(after));
}

// The application pause holds every sound where it is, including one started during the pause,
// and the resume lets them play out; the engine's pause notice drives it.
TEST_F(AudioDeviceTest, ApplicationPauseHoldsEverySoundUntilTheResume) {
    AudioDevice::Close();
    ASSERT_TRUE(AudioDevice::Open());
    Engine engine;
    AudioDevice::AttachTo(engine);
    const AudioDevice::Voice before = AudioDevice::Play(Beep("blip", 0.05f), 1.0f);
    ASSERT_TRUE(before.valid());
    engine.NotifyPause(true);
    engine.Step(1.0f / 60);
    ASSERT_TRUE(AudioDevice::IsPaused());
    const AudioDevice::Voice during = AudioDevice::Play(Beep("blip", 0.05f), 1.0f);
    voices = {before, during};
    // Ten times either blip's length: playing on, both would have finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(AudioDevice::IsPlaying(before));
    EXPECT_TRUE(AudioDevice::IsPlaying(during));

    engine.NotifyPause(false);
    engine.Step(1.0f / 60);
    EXPECT_FALSE(AudioDevice::IsPaused());
    EXPECT_TRUE(audiotest::WaitFor([&] { return !AudioDevice::IsPlaying(before) && !AudioDevice::IsPlaying(during); }, 5.0));
}

// Headless play keeps the device shut: nothing opens, every play is skipped, and enabling it again
// opens the real mixer on the next play.
TEST_F(AudioDeviceTest, DisabledDeviceNeverOpensUntilEnabledAgain) {
    const AudioClipRef clip = Beep("beep", 0.5f);
    AudioDevice::SetEnabled(false);
    EXPECT_FALSE(AudioDevice::IsOpen());
    EXPECT_FALSE(AudioDevice::Open());
    EXPECT_FALSE(AudioDevice::Play(clip, 1.0f).valid());
    EXPECT_EQ(AudioDevice::PlayingCount(), 0);
    AudioDevice::SetEnabled(true);
    const AudioDevice::Voice v = AudioDevice::Play(clip, 1.0f);
    ASSERT_TRUE(v.valid());
    voices.push_back(v);
    EXPECT_TRUE(AudioDevice::IsOpen());
    EXPECT_TRUE(AudioDevice::IsPlaying(v));
}

// Channels come back to the free list as the mixer finishes them: many more short plays than
// channels, each waited out, never make the mixer add channels.
TEST_F(AudioDeviceTest, FinishedChannelsAreReusedWithoutGrowing) {
    AudioDevice::Close();
    ASSERT_TRUE(AudioDevice::Open());
    const int channels = AudioDevice::ChannelCount();
    const AudioClipRef blip = Beep("blip", 0.005f);
    for (int round = 0; round < 3; ++round) {
        std::vector<AudioDevice::Voice> plays;
        for (int i = 0; i < channels; ++i) {
            const AudioDevice::Voice v = AudioDevice::Play(blip, 1.0f);
            ASSERT_TRUE(v.valid()) << round << " " << i;
            plays.push_back(v);
        }
        ASSERT_TRUE(audiotest::WaitFor([&] {
            return std::none_of(plays.begin(), plays.end(), [](AudioDevice::Voice v) { return AudioDevice::IsPlaying(v); });
        }, 5.0)) << round;
    }
    EXPECT_EQ(AudioDevice::ChannelCount(), channels);
}
