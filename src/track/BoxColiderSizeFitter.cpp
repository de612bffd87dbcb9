/*
 * Once per enable, fetches this object's rectangle and box collider, and a task started right
 * after sets the collider's width at the end of the frame.
 */
#include "track/BoxColiderSizeFitter.h"

#include "platform/physics/Collider2D.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace velkar {

void BoxColiderSizeFitter::OnEnable() {
    rect = gameObject().GetComponent<engine::RectTransform>();
    boxColider = gameObject().GetComponent<engine::BoxCollider2D>();
    StartTask(&BoxColiderSizeFitter::FindWidth, "FindWidth");
}

engine::Task BoxColiderSizeFitter::FindWidth() {
    co_await engine::EndOfFrame{};
    engine::RectTransform* r = rect.get();
    engine::BoxCollider2D* box = boxColider.get();
    if (r && box) {
        // The height is passed back unchanged, so only the width follows the rectangle.
        box->size = {r->width(), box->size.y};
        box->Refresh();
    }
}

} // namespace velkar
