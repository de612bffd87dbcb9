#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// Spins its object about its own depth axis at a constant rate.
class SimpleRotation final : public engine::Component {
public:
    float rotateSpeed = 200.0f;
    void Update() override;
};

} // namespace velkar
