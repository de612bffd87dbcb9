#include "scenes/BootScene.h"
#include "scenes/MainScene.h"
#include "scenes/SoundEffects.h"
#include "scenes/TrackModuleData.h"
#include "services/FirebaseManager.h"
#include "track/TrackGenerator.h"

#include "platform/device/AssetFiles.h"
#include "platform/log/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The splash takes 3.9 s; two seconds into it, the main scene's pieces have long been made, since
// a frame makes one.
constexpr int SplashFrames = 120;

// The boot scene and the real main scene, over a copy of the game's data files.
class MainScenePreparationTest : public ::testing::Test {
protected:
    MainScenePreparationTest() {
        fs::copy(VELKAR_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        previousRoot = engine::Assets::Root();
        engine::Assets::SetRoot(assets.string());
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir.File("prefs.json"));
        velkar::FirebaseManager::ResetForNewProcess();
        velkar::RegisterBootScene(engine);
        velkar::RegisterMainScene(engine, {});
    }
    ~MainScenePreparationTest() override {
        velkar::FirebaseManager::ResetForNewProcess();
        engine::PlayerPrefs::Close();
        engine::Assets::SetRoot(previousRoot);
    }

    bool InMainScene() const { return engine.ActiveScene().buildIndex == velkar::MainSceneIndex; }

    velkar_test::ScratchDir dir;
    fs::path assets = dir.File("assets");
    std::string previousRoot;
    engine::Engine engine;
};

} // namespace

// The road's files are read while the splash shows: damaged after that, they no longer matter to
// the main scene, which is built from what was read.
TEST_F(MainScenePreparationTest, TheSplashReadsTheRoadSoTheSceneChangeReadsNoFile) {
    const std::size_t shipped = velkar::LoadTrackModules().size();
    ASSERT_GT(shipped, 3u);
    engine.LoadScene(velkar::BootSceneIndex);
    for (int frame = 0; frame < SplashFrames; ++frame) engine.Step(1.0f / 60.0f);
    ASSERT_FALSE(InMainScene());
    EXPECT_FALSE(velkar::SoundEffects::SynthesiseNext()) << "every sound clip is made during the splash";

    for (const auto& entry : fs::directory_iterator(assets / "track")) std::ofstream(entry.path()) << "{ damaged";
    engine::Log::Capture log;
    for (int frame = 0; frame < 600 && !InMainScene(); ++frame) engine.Step(1.0f / 60.0f);
    ASSERT_TRUE(InMainScene());
    const velkar::TrackGenerator* generator = velkar::TrackGenerator::instance.get();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->modules.size(), shipped);
    EXPECT_FALSE(log.ContainsPart("Track module")) << "no track file is read at the scene change";
}
