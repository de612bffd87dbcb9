#pragma once
#include "core/MainManager.h"
#include "scenes/MainScene.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/prefs/ScratchDir.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velkar::testing {

// A fresh installation in a folder of its own: preferences and the shared random generator reset.
class FreshInstall {
public:
    FreshInstall() {
        engine::PlayerPrefs::Close();
        engine::PlayerPrefs::Open(dir_.File("prefs.json"));
        engine::Random::InitState(7);
    }
    ~FreshInstall() { engine::PlayerPrefs::Close(); }
    const std::filesystem::path& Dir() const { return dir_.Path(); }

private:
    velkar_test::ScratchDir dir_;
};

// The whole main scene, headless, on a fixed 60 fps step.
class GameScene {
public:
    explicit GameScene(MainSceneOptions options = {}) : physics_(engine_) {
        RegisterMainScene(engine_, options);
        engine_.LoadScene(MainSceneIndex);
    }
    engine::Engine& Engine() { return engine_; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step(1.0f / 60.0f);
    }
    MainManager& Manager() { return *MainManager::Instance.get(); }

private:
    engine::Engine engine_;
    engine::PhysicsWorld physics_;
};

} // namespace velkar::testing
