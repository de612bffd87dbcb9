/*
 * Checks how one audio source handles its one-shot sounds: one volume shared by its running
 * voices, a play count, a cap on voices, and what remains after it is destroyed or the device is
 * disabled. The fixture holds two sources in one engine, so a change that leaks from one to the
 * other shows up. The device is static state that outlives a test, so tests that read its total
 * count either close it first or compare with a count taken earlier.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioTestClips.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <limits>

using namespace engine;
using audiotest::Beep;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the first play: nothing here opens the device explicitly, so a play
        // opens it, and SDL reads the driver variable when audio starts.
        audiotest::UseDummyDriverIfUnset();
        source = engine.CreateObject("Audio")->AddComponent<AudioSource>();
        other = engine.CreateObject("Other")->AddComponent<AudioSource>();
        engine.Step(1.0f / 60);
    }
    Engine engine;
    AudioSource* source = nullptr;
    AudioSource* other = nullptr;
    // Two seconds outlast a test body, so no voice finishes by itself while volumes and counts are
    // compared.
    AudioClipRef longClip = Beep("long", 2.0f);
};

} // namespace

TEST_F(AudioSourceTest, OneShotsOverlapAndFollowTheSharedVolume) {
    source->SetVolume(1.0f);
    source->PlayOneShot(longClip);
    source->PlayOneShot(longClip);
    EXPECT_EQ(source->PlayingVolumes(), (std::vector<float>{1.0f, 1.0f}));

    // The new volume must reach the two voices already sounding as well as the third, which starts
    // at it; hence three equal values.
    source->SetVolume(0.5f);
    source->PlayOneShot(Beep("third", 1.0f));
    EXPECT_EQ(source->PlayingVolumes(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(source->PlayCount(), 3);
}

TEST_F(AudioSourceTest, VolumeStaysWithItsOwnSource) {
    other->SetVolume(1.0f);
    other->PlayOneShot(longClip);
    source->PlayOneShot(longClip);
    source->SetVolume(0.25f);
    EXPECT_EQ(other->PlayingVolumes(), (std::vector<float>{1.0f}));
    EXPECT_EQ(source->PlayingVolumes(), (std::vector<float>{0.25f}));
}

TEST_F(AudioSourceTest, VolumeIsClampedToTheUnitRange) {
    // The finite 2.0 is cut to the top of the range, but infinity falls to 0 like NaN: a value
    // that is not finite means silence, not full volume.
    const struct {
        float given, kept;
    } cases[] = {{-1.0f, 0.0f}, {2.0f, 1.0f}, {0.3f, 0.3f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        source->SetVolume(c.given);
        EXPECT_FLOAT_EQ(source->volume(), c.kept) << c.given;
    }
}

TEST_F(AudioSourceTest, NullClipIsLoggedAndNotCounted) {
    Log::Capture log;
    source->PlayOneShot(nullptr);
    EXPECT_EQ(source->PlayCount(), 0);
    EXPECT_TRUE(log.Contains("AudioSource: PlayOneShot was called with no clip"));
}

TEST_F(AudioSourceTest, DestroyingTheSourceStopsOnlyItsSounds) {
    source->PlayOneShot(longClip);
    source->PlayOneShot(longClip);
    other->PlayOneShot(longClip);
    // Sounds from earlier tests may still be playing, so only the drop of two, one for each play
    // of the destroyed source, is compared.
    const int playing = AudioDevice::PlayingCount();
    engine.Destroy(&source->gameObject());
    engine.Step(1.0f / 60);
    EXPECT_EQ(AudioDevice::PlayingCount(), playing - 2);
    EXPECT_EQ(other->PlayingVolumes().size(), 1u);
}

// A source holds at most MaxVoices one-shots: a burst of plays keeps the newest ones sounding and
// stops the oldest, without touching another source.
TEST_F(AudioSourceTest, ABurstOfPlaysKeepsTheNewestUpToTheCap) {
    AudioDevice::Close(); // silence what earlier tests left sounding, so the count below is exact
    other->PlayOneShot(longClip);
    std::vector<AudioClipRef> clips;
    for (std::size_t i = 0; i < AudioSource::MaxVoices + 3; ++i) clips.push_back(Beep("burst", 2.0f));
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // Only the last play is made at 0.5. As the volume is shared, every surviving voice must
        // report 0.5, not just the newest.
        source->SetVolume(i + 1 == clips.size() ? 0.5f : 1.0f);
        source->PlayOneShot(clips[i]);
    }
    // The count covers plays requested, so the three voices stopped by the cap remain in it.
    EXPECT_EQ(source->PlayCount(), static_cast<int>(clips.size()));
    EXPECT_EQ(source->PlayingVolumes(), std::vector<float>(AudioSource::MaxVoices, 0.5f));
    EXPECT_EQ(AudioDevice::PlayingCount(), 1 + static_cast<int>(AudioSource::MaxVoices)) << "the oldest were stopped";
    EXPECT_EQ(other->PlayingVolumes().size(), 1u);
}

TEST_F(AudioSourceTest, WithTheDeviceDisabledPlaysAreCountedButSilent) {
    AudioDevice::SetEnabled(false);
    source->PlayOneShot(longClip);
    source->PlayOneShot(longClip);
    EXPECT_EQ(source->PlayCount(), 2);
    EXPECT_TRUE(source->PlayingVolumes().empty());
    // The switch applies to the whole device, so leaving it off would silence the tests that run
    // after this one. The two skipped plays do not start late: only the third gives a voice.
    AudioDevice::SetEnabled(true);
    source->PlayOneShot(longClip);
    EXPECT_EQ(source->PlayingVolumes().size(), 1u);
}
