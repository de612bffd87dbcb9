/*
 * Runs the audio manager as a component in a small engine scene and watches the play count, volume
 * and sounding voices of the source beside it. The preferences must be open before the scene is
 * built, because the manager takes the stored sound setting when it starts and looks again only on
 * UpdateSoundSetting. PlayClip then uses that held setting to decide whether to play, and its type
 * argument to pick both clip and volume.
 */
#include "ui/AudioManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestClips.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "scenes/SoundEffects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

using namespace engine;
using velkar::AudioManager;
using Type = velkar::AudioManager::AudioClipType;

namespace {

class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        audiotest::UseDummyDriverIfUnset();
        PlayerPrefs::Open(prefsFile);
    }
    void TearDown() override {
        // The scene goes first, so its components are torn down while the preferences are still
        // open.
        engine.reset();
        PlayerPrefs::Close();
    }
    // The audio object as the main scene has it: a source and the manager, started.
    void BuildScene(bool withSource = true) {
        // Replaces any engine from an earlier call, so a test may build several scenes in a row;
        // pointers into the previous scene are dead from here on.
        engine.emplace();
        GameObject* object = engine->CreateObject("AudioManager");
        if (withSource) source = object->AddComponent<AudioSource>();
        manager = object->AddComponent<AudioManager>();
        velkar::SoundEffects::Make().AssignTo(*manager);
        // The first step starts the components, by which time the clips are already assigned.
        engine->Step(1.0f / 60);
    }

    velkar_test::ScratchDir dir;
    // Initialised from dir, so it must stay declared after it.
    const std::string prefsFile = dir.File("prefs.json");
    std::optional<Engine> engine;
    AudioSource* source = nullptr;
    AudioManager* manager = nullptr;
};

} // namespace

TEST_F(AudioManagerTest, InstanceFollowsTheComponentsLife) {
    BuildScene();
    EXPECT_EQ(AudioManager::Instance.get(), manager);
    engine->Destroy(&manager->gameObject());
    engine->Step(1.0f / 60);
    EXPECT_FALSE(AudioManager::Instance);
}

TEST_F(AudioManagerTest, StoredSoundSettingDecidesWhetherEffectsPlay) {
    const struct {
        std::optional<int> stored;
        // A missing setting counts as on, but a stored one only if it is exactly 1: 2 and -1 are
        // nonzero and still mean off.
        bool plays;
    } cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        // Each case starts from a deleted file, otherwise the value stored by the previous case
        // would still be there.
        PlayerPrefs::Close();
        std::filesystem::remove(prefsFile);
        PlayerPrefs::Open(prefsFile);
        if (c.stored) PlayerPrefs::SetInt("VelkarSoundSetting", *c.stored);
        BuildScene();
        // Differs from the 0.5 that CloseGap sets, so the volume read afterwards tells whether
        // PlayClip touched the source.
        source->SetVolume(0.3f);
        AudioManager::Instance->PlayClip(Type::CloseGap);
        const std::string label = c.stored ? std::to_string(*c.stored) : "absent";
        EXPECT_EQ(source->PlayCount(), c.plays ? 1 : 0) << label;
        // With sound off the source is not touched at all, its volume included.
        EXPECT_FLOAT_EQ(source->volume(), c.plays ? 0.5f : 0.3f) << label;
    }
}

TEST_F(AudioManagerTest, EachEffectPlaysItsClipAtItsVolume) {
    BuildScene();
    const struct {
        Type type;
        float volume;
        AudioClipRef* clip;
    } cases[] = {{Type::Fail, 1.0f, &manager->FailClip},
                 {Type::UiTap, 1.0f, &manager->UiTapClip},
                 {Type::CloseGap, 0.5f, &manager->CloseGapClip},
                 {Type::Succes, 1.0f, &manager->SuccesClip},
                 {Type::ChangeDirection, 0.5f, &manager->ChangeDirectionClip},
                 {Type::Gem, 1.0f, &manager->GemClip}};
    int plays = 0;
    for (const auto& c : cases) {
        // A clip of its own per type shows which clip the type picked: only its play gets a voice.
        for (const auto& d : cases) *d.clip = nullptr;
        *c.clip = audiotest::Beep("probe", 1.0f);
        // Probes from earlier cases may still be sounding, so the voice count is compared with its
        // value just before this play.
        const std::size_t before = source->PlayingVolumes().size();
        manager->PlayClip(c.type);
        ++plays;
        EXPECT_FLOAT_EQ(source->volume(), c.volume) << static_cast<int>(c.type);
        EXPECT_EQ(source->PlayCount(), plays);
        EXPECT_EQ(source->PlayingVolumes().size(), before + 1) << static_cast<int>(c.type);
    }
}

TEST_F(AudioManagerTest, DirectionChangeRightAfterAGemLowersTheGemSoundToo) {
    BuildScene();
    manager->PlayClip(Type::Gem);
    EXPECT_EQ(source->PlayingVolumes(), (std::vector<float>{1.0f}));
    manager->PlayClip(Type::ChangeDirection);
    // The volume belongs to the source and not to the single play: setting 0.5 for the direction
    // change also pulls the running gem voice down from 1.0.
    EXPECT_EQ(source->PlayingVolumes(), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(AudioManagerTest, UndefinedTypeIsAnOutOfRangeErrorNamingTypeAndValue) {
    BuildScene();
    for (int value : {6, -1, 42}) {
        try {
            manager->PlayClip(static_cast<Type>(value));
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining values are still tried.
            ADD_FAILURE() << "no error for " << value;
        } catch (const std::out_of_range& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("'type'"), std::string::npos) << what;
            EXPECT_NE(what.find(std::to_string(value)), std::string::npos) << what;
        }
    }
    // The error comes before anything is played.
    EXPECT_EQ(source->PlayCount(), 0);

    // Sound off returns before the type is looked at.
    PlayerPrefs::SetInt("VelkarSoundSetting", 0);
    // Without this re-read the manager would still hold the sound as on and the call below would
    // throw.
    manager->UpdateSoundSetting();
    EXPECT_NO_THROW(manager->PlayClip(static_cast<Type>(6)));
}

TEST_F(AudioManagerTest, NextPlayFollowsANewlyStoredSetting) {
    BuildScene();
    // Stored after the manager has started, so the next play still goes by the old value.
    PlayerPrefs::SetInt("VelkarSoundSetting", 0);
    manager->PlayClip(Type::UiTap);
    EXPECT_EQ(source->PlayCount(), 1) << "the stored value counts only once it is re-read";
    manager->UpdateSoundSetting();
    manager->PlayClip(Type::UiTap);
    EXPECT_EQ(source->PlayCount(), 1);
    PlayerPrefs::SetInt("VelkarSoundSetting", 1);
    manager->UpdateSoundSetting();
    manager->PlayClip(Type::UiTap);
    EXPECT_EQ(source->PlayCount(), 2);
}

TEST_F(AudioManagerTest, MissingSourceIsLoggedAndPlaysNothing) {
    // The capture has to exist before the scene is built, because the message is logged during the
    // build.
    Log::Capture log;
    BuildScene(false);
    EXPECT_TRUE(log.Contains("AudioManager: no AudioSource on \"AudioManager\""));
    EXPECT_NO_THROW(manager->PlayClip(Type::Gem));
}
