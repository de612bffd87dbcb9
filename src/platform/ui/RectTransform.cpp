/*
 * Resolves anchors, pivots and nested scales into canvas rectangles. Place lays out one element in
 * its parent's unscaled layout and carries scale and offset separately; ToCanvas applies them at
 * the end. CanvasRect chains Place from the top parent down to this object.
 */
#include "platform/ui/RectTransform.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"

#include <vector>

namespace engine {

RectTransform::Rect RectTransform::Placement::ToCanvas() const {
    Rect out;
    out.min = layout.min * scale + offset;
    out.size = layout.size * scale;
    // A negative scale mirrors the rectangle; keep it as a proper min/size pair.
    for (int axis = 0; axis < 2; ++axis) {
        if (out.size[axis] < 0.0f) {
            // A min of 100 with size -40 becomes min 60 with size 40.
            out.min[axis] += out.size[axis];
            out.size[axis] = -out.size[axis];
        }
    }
    return out;
}

RectTransform::Placement RectTransform::Place(const Placement& parent) const {
    const Rect& pr = parent.layout;
    const glm::vec2 lowAnchor = pr.min + anchorMin * pr.size;
    const glm::vec2 highAnchor = pr.min + anchorMax * pr.size;
    // A negative sizeDelta can shrink a stretched element to nothing, but not below zero.
    const glm::vec2 size = glm::max(highAnchor - lowAnchor + sizeDelta, glm::vec2(0.0f));
    const glm::vec2 pivotPoint = lowAnchor + (highAnchor - lowAnchor) * pivot + anchoredPosition;

    Placement out;
    out.layout.min = pivotPoint - pivot * size;
    out.layout.size = size;
    const glm::vec3& s3 = transform().localScale;
    const glm::vec2 own(s3.x, s3.y);
    out.scale = parent.scale * own;
    // This offset keeps the pivot fixed under the element's own scale: with an unscaled parent, a
    // pivot at 100 and scale 2 give -100, and 100 * 2 - 100 is 100 again.
    out.offset = pivotPoint * (glm::vec2(1.0f) - own) * parent.scale + parent.offset;
    return out;
}

RectTransform::Rect RectTransform::CanvasRect() const {
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &gameObject(); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        if (const Canvas* c = o->GetComponent<Canvas>()) {
            canvas = c;
            // Stopping before the push leaves the canvas object's own RectTransform out of the
            // result.
            break;
        }
        chain.push_back(o);
    }
    Placement placement;
    if (canvas) placement.layout.size = canvas->referenceSize;
    // The chain was gathered child first, and Place needs the parent's placement, so it is walked
    // backwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (const RectTransform* rt = (*it)->GetComponent<RectTransform>()) placement = rt->Place(placement);
    }
    return placement.ToCanvas();
}

} // namespace engine
