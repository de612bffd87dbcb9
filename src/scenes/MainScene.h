#pragma once
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace velkar {

struct MainSceneOptions {
    // Steer with the autopilot instead of the player's keys.
    bool autopilot = false;
    // The languageID of an offered language to play in; labels then follow their texts. Empty:
    // the labels keep the English texts they are built with.
    std::string language;
};

inline constexpr int BootSceneIndex = 0;
inline constexpr int MainSceneIndex = 1;

// Builds the main scene's objects, components and templates into the engine.
void BuildMainScene(engine::Engine& engine, const MainSceneOptions& options);
// Places the purchase manager, whose object outlives scene changes, unless one is in place.
void PlacePurchaseManager(engine::Engine& engine);
// Registers the main scene under its build index.
void RegisterMainScene(engine::Engine& engine, const MainSceneOptions& options);

} // namespace velkar
