#pragma once
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

// An object template: a named recipe that fills a fresh root object with components and children
// and gives the root its own local placement. Instantiating it runs the recipe, places the result
// and only then wakes the new components.
struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
};

using PrefabRef = std::shared_ptr<const Prefab>;

inline PrefabRef MakePrefab(std::string name, std::function<void(GameObject&)> build) {
    return std::make_shared<const Prefab>(Prefab{std::move(name), std::move(build)});
}

} // namespace engine
