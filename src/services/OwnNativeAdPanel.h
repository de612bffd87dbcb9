#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace velkar {

// The parts of a native-ad panel, set in the scene. Nothing fills them: the game loads no native
// ad, and the UI only binds the continue button to hide the panel.
class OwnNativeAdPanel final : public engine::Component {
public:
    engine::Ref<engine::Image> coverImage;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Button> actionButton;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::Image> adChoicesLabel;
};

} // namespace velkar
