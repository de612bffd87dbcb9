#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

namespace velkar {

// The second-chance offer's countdown label: mirrors the seconds its animation counts down into
// the label, and hands the offer over to the restart button when the countdown has run out.
class SecondChanceFill final : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::RectTransform> roundEdge;
    float fillValue = 0.0f;
    int secondsValue = 0; // written by the countdown animation
    engine::Ref<engine::Text> secondsText;

    // Called by the animation at its end.
    void TimeIsOut();
    void Update() override;

private:
    int actualSecondsValue = 0;
};

} // namespace velkar
