#pragma once
#include "platform/runtime/Component.h"

namespace engine {

// Marks an object as moving: the colliders on it and on its descendants follow the transform each
// frame and are swept from their last place to the new one, so that a move of up to two units in
// one frame cannot pass through a thin outline or a trigger. Physics never moves the object back.
class Rigidbody2D final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
