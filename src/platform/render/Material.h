#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

// A colour shared by every sprite that uses it (the track's pieces share one).
struct Material {
    std::string name;
    glm::vec4 color{1.0f};
};
using MaterialRef = std::shared_ptr<Material>;

} // namespace engine
