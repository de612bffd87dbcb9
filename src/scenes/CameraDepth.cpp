#include "scenes/CameraDepth.h"

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Transform.h"

namespace velkar {

void CameraDepth::Apply() {
    engine::Transform& t = transform();
    const engine::Transform* holder = t.parent();
    const float holderDepth = holder ? holder->position().z : 0.0f;
    // The holder only turns about the depth axis, so its local depth is the world's.
    glm::vec3 local = t.localPosition;
    local.z = depth - holderDepth;
    t.localPosition = local;
}

} // namespace velkar
