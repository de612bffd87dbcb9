#include "scenes/AutopilotDriver.h"

#include "core/MainManager.h"
#include "scenes/SteeringInput.h"
#include "track/Player.h"
#include "track/TrackModule.h"

#include "platform/runtime/Engine.h"

#include <algorithm>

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
    pieces.clear();
    // The objects that carry a module stay the same until objects or components come or go;
    // which of them count (tagged as road, active, not destroyed) is asked every frame.
    const engine::Engine& engine = gameObject().engine();
    if (modulesVersion != engine.StructureVersion()) {
        modulesVersion = engine.StructureVersion();
        modules.clear();
        for (const auto& object : engine.Objects()) {
            for (const auto& component : object->components()) {
                if (component->As<TrackModule>()) {
                    modules.push_back(object.get());
                    break;
                }
            }
        }
    }
    nextLines.clear();
    std::size_t cursor = 0;
    for (engine::GameObject* module : modules) {
        if (module->IsDestroyed() || module->tag != "track" || !module->activeInHierarchy()) continue;
        const TrackModule* data = module->GetComponent<TrackModule>();
        if (!data) continue;
        // Last frame's entry for this module, found from where the previous one was.
        std::size_t found = lines.size();
        for (std::size_t k = cursor; k < lines.size(); ++k) {
            if (lines[k].module.get() == module) {
                found = k;
                break;
            }
        }
        if (found < lines.size()) {
            nextLines.push_back(std::move(lines[found]));
            cursor = found + 1;
        } else {
            nextLines.emplace_back().module = module;
        }
        ModuleLine& line = nextLines.back();
        const bool sameLocal = line.local.size() == data->CenterLine.size() &&
                               std::equal(line.local.begin(), line.local.end(), data->CenterLine.begin(),
                                          engine::SameBits<glm::vec2>);
        if (!sameLocal || line.placement.Changed()) {
            line.local = data->CenterLine;
            line.placement.Record(module->transform());
            line.world.clear();
            for (const glm::vec2& p : line.local) {
                line.world.push_back(glm::vec2(module->transform().TransformPoint({p.x, p.y, 0.0f})));
            }
            line.min = line.max = line.world.empty() ? glm::vec2(0.0f) : line.world.front();
            for (const glm::vec2& p : line.world) {
                line.min = glm::min(line.min, p);
                line.max = glm::max(line.max, p);
            }
        }
        // One piece per module: its segments, the one joining it to the next module included.
        if (!line.world.empty()) {
            if (!pieces.empty()) {
                Autopilot::Piece& previous = pieces.back();
                previous.end = centerLine.size();
                previous.min = glm::min(previous.min, line.world.front());
                previous.max = glm::max(previous.max, line.world.front());
            }
            pieces.push_back({centerLine.size(), 0, line.min, line.max});
        }
        centerLine.insert(centerLine.end(), line.world.begin(), line.world.end());
    }
    lines.swap(nextLines);
    if (centerLine.size() < 2) {
        Hold(0);
        return;
    }
    pieces.back().end = centerLine.size() - 1;
    const engine::Transform& t = player->transform();
    Hold(pilot.Steer(glm::vec2(t.position()), glm::normalize(glm::vec2(t.up())), player->Speed(), centerLine,
                     pieces));
}

} // namespace velkar
