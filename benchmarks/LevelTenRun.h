#pragma once
// The main scene at level 10 with the autopilot steering, shared by the frame benchmarks.
#include "scenes/FrameDrawing.h"
#include "scenes/MainScene.h"

#include "platform/audio/AudioDevice.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace benchfixture {

// A few seconds into an autopilot run at level 10, without a sound device, as headless play runs.
struct LevelTenRun {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velkar-bench-" + std::to_string(::getpid()));
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    engine::DrawList list;

    LevelTenRun() {
        engine::AudioDevice::SetEnabled(false);
        std::filesystem::create_directories(dir);
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open((dir / "prefs.json").string());
        engine::PlayerPrefs::SetInt("CurrentLevel", 10);
        engine::Random::InitState(10);
        velkar::MainSceneOptions options;
        options.autopilot = true;
        velkar::RegisterMainScene(engine, options);
        engine.LoadScene(velkar::MainSceneIndex);
        for (int i = 0; i < 240; ++i) Frame();
    }
    ~LevelTenRun() {
        engine::PlayerPrefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // One frame of play; the picture is built only for frames that are painted.
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Draw() { velkar::BuildFrame(engine, list); }
};

} // namespace benchfixture
