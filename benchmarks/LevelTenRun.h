#pragma once
// The main scene at level 10 with the autopilot steering, shared by the frame benchmarks.
#include "core/MainManager.h"
#include "scenes/AutopilotDriver.h"
#include "scenes/FrameDrawing.h"
#include "scenes/MainScene.h"
#include "scenes/MenuPilot.h"

#include "platform/audio/AudioDevice.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/render/DrawList.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchfixture {

// The buttons held after each frame of a run, -1 left, +1 right, 0 neither.
using Steering = std::vector<int8_t>;

// A few seconds into an autopilot run at level 10, without a sound device, as headless play runs.
// Given the steering of an earlier run, it presses the buttons as that run's autopilot did, at
// the same frames, as a player's fingers would, and the autopilot stays out of the frame; the menus
// are still pressed through. The game is the same from the same seed, so the two runs play alike.
struct LevelTenRun {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velkar-bench-" + std::to_string(::getpid()));
    engine::Engine engine;
    engine::PhysicsWorld physics{engine};
    engine::DrawList list;

    // Traced runs keep, after each frame, what the autopilot held (when it steers) and where the
    // ball was, so that a replay can be made of the run and checked against it.
    Steering steering;
    std::vector<glm::vec2> ballPath;

    explicit LevelTenRun(const Steering* replay = nullptr, bool traced = false) : traced_(traced), replay_(replay) {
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
    void Frame() {
        if (!pilot_) FindPilot();
        if (replay_ && pilot_) pilot_->Hold(frame_ < replay_->size() ? (*replay_)[frame_] : 0);
        engine.Step(1.0f / 60.0f);
        ++frame_;
        if (!traced_) return;
        const engine::GameObject* ball = velkar::MainManager::InstantiatedBall.get();
        ballPath.push_back(ball ? glm::vec2(ball->transform().position()) : glm::vec2(0.0f));
        if (!replay_) steering.push_back(static_cast<int8_t>(pilot_ ? pilot_->Held() : 0));
    }
    void Draw() { velkar::BuildFrame(engine, list); }
    std::size_t Frames() const { return frame_; }

private:
    // The scene is built at the first frame; a replay takes the steering from its autopilot.
    void FindPilot() {
        engine::GameObject* play = engine.Find("Play");
        pilot_ = play ? play->GetComponent<velkar::AutopilotDriver>() : nullptr;
        if (!replay_ || !pilot_) return;
        pilot_->SetEnabled(false);
        if (auto* menus = play->GetComponent<velkar::MenuPilot>()) menus->Steering = {};
    }
    bool traced_ = false;
    const Steering* replay_ = nullptr;
    velkar::AutopilotDriver* pilot_ = nullptr;
    std::size_t frame_ = 0;
};

} // namespace benchfixture
