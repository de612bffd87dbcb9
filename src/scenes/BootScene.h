#pragma once
#include <string>

namespace engine {
class Engine;
}

namespace velkar {

// Builds the boot scene: the start-up object (which lives on into the main scene) and the splash,
// whose logo follows `language` (a language identifier, "ja") or, when it is empty, the desktop's.
void BuildBootScene(engine::Engine& engine, const std::string& language = {});
// Registers the boot scene under its build index.
void RegisterBootScene(engine::Engine& engine, const std::string& language = {});

} // namespace velkar
