#pragma once
#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <glm/glm.hpp>

namespace engine::UiTree {

// Placement of a canvas's root in the units of the primary canvas.
inline RectTransform::Placement RootPlacement(const Canvas& canvas, glm::vec2 primarySize) {
    RectTransform::Placement root;
    root.layout.size = canvas.referenceSize;
    const glm::vec2 ref = glm::max(canvas.referenceSize, glm::vec2(1e-6f));
    root.scale = primarySize / ref;
    return root;
}

// Visits the canvas's object and every active descendant depth first in hierarchy order (parents
// before children, siblings in order), with each one's placement. Nested canvases are skipped.
// The visitor must not change the hierarchy.
template <class Visitor>
void Walk(GameObject& object, const RectTransform::Placement& placement, Visitor& visit) {
    visit(object, placement);
    for (Transform* child : object.transform().children()) {
        GameObject& c = child->gameObject();
        if (!c.activeSelf() || c.IsDestroyed() || c.GetComponent<Canvas>()) continue;
        const RectTransform* rt = c.GetComponent<RectTransform>();
        Walk(c, rt ? rt->Place(placement) : placement, visit);
    }
}

template <class Visitor>
void WalkCanvas(Canvas& canvas, glm::vec2 primarySize, Visitor& visit) {
    Walk(canvas.gameObject(), RootPlacement(canvas, primarySize), visit);
}

} // namespace engine::UiTree
