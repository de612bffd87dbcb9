#pragma once
#include "platform/render/SpriteRenderer.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Object.h"

#include <vector>

namespace velkar {

// The sprite renderers a fade tints: a road piece's own and its children's, held as safe
// references so that parts destroyed meanwhile are passed over.
class FadeTint {
public:
    explicit FadeTint(engine::GameObject& piece) : own_(piece.GetComponent<engine::SpriteRenderer>()) {
        for (engine::SpriteRenderer* r : piece.GetComponentsInChildren<engine::SpriteRenderer>()) renderers_.emplace_back(r);
    }
    // The piece's own alpha, where a fade starts; `fallback` when it has no renderer of its own.
    float StartAlpha(float fallback) const {
        const engine::SpriteRenderer* own = own_.get();
        return own ? own->color.a : fallback;
    }
    // Every renderer to white at `alpha`: the road's colour comes from its shared material.
    void Apply(float alpha) const {
        const glm::vec4 color{1.0f, 1.0f, 1.0f, alpha};
        if (auto* r = own_.get()) r->color = color;
        for (const auto& ref : renderers_) {
            if (auto* r = ref.get()) r->color = color;
        }
    }

private:
    engine::Ref<engine::SpriteRenderer> own_;
    std::vector<engine::Ref<engine::SpriteRenderer>> renderers_;
};

} // namespace velkar
