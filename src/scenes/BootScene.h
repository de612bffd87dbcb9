#pragma once

namespace engine {
class Engine;
}

namespace velkar {

// Builds the boot scene: the start-up object (which lives on into the main scene) and the splash.
void BuildBootScene(engine::Engine& engine);
// Registers the boot scene under its build index.
void RegisterBootScene(engine::Engine& engine);

} // namespace velkar
