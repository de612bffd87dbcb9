#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace engine {
class Image;
}

namespace velkar {

class SecondChanceFill;

// The second-chance offer's animation: each time the offer is shown it counts `duration` seconds
// of game time down (so it halts while a video holds the game), writes the whole seconds left and
// the fill into the offer's SecondChanceFill, draws the ring, and calls TimeIsOut once at the end.
class CountdownRing final : public engine::Component {
public:
    float duration = 5.0f;
    engine::Ref<SecondChanceFill> fill;
    engine::Ref<engine::Image> ring; // a radially filled ring showing the remaining fraction

    void OnEnable() override;
    void Update() override;

private:
    void Draw(float fraction);
    float remaining = 0.0f;
    bool ended = false;
};

} // namespace velkar
