#pragma once
#include "platform/render/DrawList.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Engine;

// The root of a UI tree. Its rectangle is the whole canvas (referenceSize, in canvas units);
// elements under it are drawn in hierarchy order, later siblings on top, after the world.
// A Canvas below another one is a root of its own: the outer tree skips it.
class Canvas final : public Component {
public:
    static glm::vec2 DefaultReferenceSize() { return {1080.0f, 1920.0f}; }
    glm::vec2 referenceSize = DefaultReferenceSize();
    int sortingOrder = 0; // canvases with higher values draw later and receive pointers first

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Appends the screen items of every active canvas of the engine to the list, and sets the
    // list's canvas size to the first canvas's. A canvas of another reference size is stretched
    // to the first one's.
    static void AppendAll(Engine& engine, DrawList& list);

    // Active, enabled canvases of the engine in drawing order: sortingOrder, then creation order.
    static void InDrawOrder(Engine& engine, std::vector<Canvas*>& out);
    // The reference size of the first canvas in drawing order (the units pointers arrive in);
    // the default reference size when there is none.
    static glm::vec2 PrimarySize(Engine& engine);

private:
    uint64_t sequence_ = 0;
};

} // namespace engine
