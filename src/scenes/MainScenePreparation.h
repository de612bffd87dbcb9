#pragma once
#include "scenes/MainSceneAssets.h"

#include "platform/runtime/Component.h"

namespace engine {
class Engine;
}

namespace velkar {

// On the start-up object, which lives on into the main scene: while the splash shows, opens the
// sound output and makes the main scene's assets, a piece a frame, so that the frame that builds
// the main scene takes them ready made instead of stopping for them.
class MainScenePreparation final : public engine::Component {
public:
    void Update() override;

    // The assets this engine's preparation made, with the rest made now, and the preparation
    // removed; without a preparation (a main scene built on its own) all of them are made now.
    static MainSceneAssets Take(engine::Engine& engine);

private:
    MainSceneAssetsMaker maker_;
    bool firstFrameShown_ = false;
    bool soundOpened_ = false;
};

} // namespace velkar
