#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"

#include <glm/glm.hpp>

namespace engine {

class Engine;

// The root of a UI tree. Its rectangle is the whole canvas (referenceSize, in canvas units);
// elements under it are drawn in hierarchy order, later siblings on top, after the world.
class Canvas final : public Component {
public:
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    int sortingOrder = 0; // canvases with higher values draw later and receive pointers first

    // Appends the screen items of every active canvas of the engine to the list.
    static void AppendAll(Engine& engine, DrawList& list);
};

} // namespace engine
