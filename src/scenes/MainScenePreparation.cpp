#include "scenes/MainScenePreparation.h"

#include "platform/audio/AudioDevice.h"
#include "platform/runtime/Engine.h"

namespace velkar {

void MainScenePreparation::Update() {
    // Nothing in the first frame, so that the first picture comes as soon as without it.
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        return;
    }
    // Opening the device is the longest piece (an audio context in a browser), so it comes first,
    // while the splash's logo stands still; the first sound would open it otherwise.
    if (!soundOpened_) {
        soundOpened_ = true;
        engine::AudioDevice::Open();
        return;
    }
    if (!maker_.MakeNext()) SetEnabled(false);
}

MainSceneAssets MainScenePreparation::Take(engine::Engine& engine) {
    auto* preparation = engine.FindObjectOfType<MainScenePreparation>(true);
    if (!preparation) return MainSceneAssetsMaker().Take();
    MainSceneAssets assets = preparation->maker_.Take();
    engine.Destroy(preparation);
    return assets;
}

} // namespace velkar
