#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"

namespace engine {
class GameObject;
}

namespace velkar {

// Shows a gems-for-a-video button exactly while a rewarded video can be shown, so a spent or
// missing video never leaves a button that does nothing. Sits on the button's parent (a hidden
// object runs no frames), checks when that parent is shown and at every frame after.
class RewardedVideoOffer final : public engine::Component {
public:
    // Scene reference: the offer's button object.
    engine::Ref<engine::GameObject> offer;

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Refresh();
};

} // namespace velkar
