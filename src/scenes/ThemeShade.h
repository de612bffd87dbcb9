#pragma once
#include "platform/render/Material.h"
#include "platform/runtime/Component.h"

#include <vector>

namespace velkar {

// Keeps materials in a shade of another one, so that parts drawn on the road (the gates) follow
// the level's theme, its glides included, and always stand out from the road's own colour.
class ThemeShade final : public engine::Component {
public:
    struct Shade {
        engine::MaterialRef material;
        float brightness = 1.0f; // times the source's red, green and blue
        float alpha = 1.0f;
    };
    engine::MaterialRef source;
    std::vector<Shade> shades;

    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }
    void Apply() const;
};

} // namespace velkar
