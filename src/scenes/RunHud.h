#pragma once
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/GameObject.h"
#include "platform/ui/Graphic.h"

namespace velkar {

// The run's score and gem balance on screen, until the full screens exist.
class RunHud final : public engine::Component {
public:
    engine::Ref<engine::Text> ScoreText;
    engine::Ref<engine::Text> GemsText;
    engine::Ref<engine::GameObject> Hint; // shown while a run waits for its start
    void Update() override;

private:
    int shownScore = -1;
    int shownGems = -1;
};

} // namespace velkar
