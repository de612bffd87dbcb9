#include "scenes/AutopilotDriver.h"

#include "core/MainManager.h"
#include "scenes/SteeringInput.h"
#include "track/Player.h"
#include "track/TrackModule.h"

#include "platform/runtime/Engine.h"

namespace velkar {

void AutopilotDriver::Hold(int steer) {
    if (steer == held) return;
    if (held < 0) SteeringInput::Press(LeftButton.get(), SteeringInput::LeftPointerId, false);
    if (held > 0) SteeringInput::Press(RightButton.get(), SteeringInput::RightPointerId, false);
    held = steer;
    if (held < 0) SteeringInput::Press(LeftButton.get(), SteeringInput::LeftPointerId, true);
    if (held > 0) SteeringInput::Press(RightButton.get(), SteeringInput::RightPointerId, true);
}

void AutopilotDriver::Update() {
    Player* player = MainManager::player.get();
    if (!player || !player->enabled()) {
        Hold(0);
        return;
    }
    // Modules come back in laying order, so their centre lines join end to end.
    centerLine.clear();
    for (engine::GameObject* module : gameObject().engine().FindGameObjectsWithTag("track")) {
        if (module->IsDestroyed()) continue;
        const TrackModule* data = module->GetComponent<TrackModule>();
        if (!data) continue;
        for (const glm::vec2& p : data->CenterLine) {
            centerLine.push_back(glm::vec2(module->transform().TransformPoint({p.x, p.y, 0.0f})));
        }
    }
    if (centerLine.size() < 2) {
        Hold(0);
        return;
    }
    const engine::Transform& t = player->transform();
    Hold(pilot.Steer(glm::vec2(t.position()), glm::normalize(glm::vec2(t.up())), player->Speed(), centerLine));
}

} // namespace velkar
