/*
 * Rewrites each listed material's colour as a clamped multiple of the source's.
 */
#include "scenes/ThemeShade.h"

#include <algorithm>

namespace velkar {

void ThemeShade::Apply() const {
    if (!source) return;
    const glm::vec3 base(source->color);
    for (const Shade& shade : shades) {
        if (!shade.material) continue;
        // A channel of 0.8 at brightness 1.5 gives 1.2, stored as 1.
        shade.material->color = {glm::clamp(base * shade.brightness, 0.0f, 1.0f), shade.alpha};
    }
}

} // namespace velkar
