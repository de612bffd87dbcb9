#pragma once
#include "platform/runtime/Component.h"

namespace velkar {

// Holds the camera at one world depth above the road while its holder moves. The holder is put
// on the ball (in the road's plane) at every reset and glides back to its own depth; our camera
// sees in perspective, so without this every run would open with a zoom out from the ball.
class CameraDepth final : public engine::Component {
public:
    float depth = -10.0f;

    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply();
};

} // namespace velkar
