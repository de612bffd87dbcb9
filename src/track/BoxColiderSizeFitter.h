#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Task.h"

namespace engine {
class RectTransform;
class BoxCollider2D;
} // namespace engine

namespace velkar {

// Makes a UI element's box collider as wide as the element once layout has run.
class BoxColiderSizeFitter final : public engine::Component {
public:
    void OnEnable() override;
    engine::Task FindWidth();

private:
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::BoxCollider2D> boxColider;
};

} // namespace velkar
