#include "scenes/AutopilotDriver.h"

#include "core/MainManager.h"
#include "scenes/SteeringInput.h"
#include "track/Player.h"
#include "track/TrackModule.h"

#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cstring>

namespace velkar {

void AutopilotDriver::Hold(int steer) {
    if (steer == held) return;
    if (held < 0) SteeringInput::Press(LeftButton.get(), SteeringInput::LeftPointerId, false);
    if (held > 0) SteeringInput::Press(RightButton.get(), SteeringInput::RightPointerId, false);
    held = steer;
    if (held < 0) SteeringInput::Press(LeftButton.get(), SteeringInput::LeftPointerId, true);
    if (held > 0) SteeringInput::Press(RightButton.get(), SteeringInput::RightPointerId, true);
}

namespace {

// Segments per run: short enough that the nearest-segment search scans few points, long enough
// that it does not spend its time on the runs' bounds.
constexpr std::size_t RunSegments = 8;

bool SameLine(const std::vector<glm::vec2>& a, const std::vector<glm::vec2>& b) {
    // Bit for bit, as SameBits compares each point: vec2 holds two floats and no padding.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec2)) == 0);
}

} // namespace

const TrackModule* AutopilotDriver::Counted(const Carrier& carrier) {
    const engine::GameObject& module = *carrier.object;
    if (module.IsDestroyed() || module.tag != "track" || !module.activeInHierarchy()) return nullptr;
    // A module destroyed on its own stays among the components until the frame ends.
    return carrier.data->IsDestroyed() ? module.GetComponent<TrackModule>() : carrier.data;
}

bool AutopilotDriver::Refresh(ModuleLine& line, const engine::GameObject& module, const TrackModule& data) {
    if (SameLine(line.local, data.CenterLine) && !line.placement.Changed()) return false;
    line.local = data.CenterLine;
    line.placement.Record(module.transform());
    line.world.clear();
    for (const glm::vec2& p : line.local) {
        line.world.push_back(glm::vec2(module.transform().TransformPoint({p.x, p.y, 0.0f})));
    }
    line.runs.clear();
    for (std::size_t begin = 0; begin < line.world.size(); begin += RunSegments) {
        const std::size_t end = std::min(begin + RunSegments, line.world.size() - 1);
        Autopilot::Piece run{begin, end, line.world[begin], line.world[begin]};
        for (std::size_t i = begin; i <= end; ++i) {
            run.min = glm::min(run.min, line.world[i]);
            run.max = glm::max(run.max, line.world[i]);
        }
        line.runs.push_back(run);
        if (end + 1 == line.world.size()) break;
    }
    return true;
}

namespace {

const TrackModule* FirstModule(const engine::GameObject& object) {
    for (const auto& component : object.components()) {
        if (const TrackModule* data = component->As<TrackModule>()) return data;
    }
    return nullptr;
}

} // namespace

void AutopilotDriver::Gather(const engine::Engine& engine) {
    // Most changes are objects coming and going that carry no module (a burst, a gem): when no
    // module was made since the last search, the objects that carry one are those that did, less
    // the ones freed since, in the same order.
    const uint64_t made = TrackModule::MadeCount();
    if (made == modulesMade) {
        std::erase_if(modules, [](Carrier& carrier) {
            carrier.object = carrier.objectRef.get();
            if (!carrier.object) return true;
            carrier.data = carrier.dataRef.get();
            if (!carrier.data) {
                // Its module was freed on its own; the object counts while it carries another.
                carrier.data = FirstModule(*carrier.object);
                carrier.dataRef = carrier.data;
            }
            return carrier.data == nullptr;
        });
        return;
    }
    modulesMade = made;
    modules.clear();
    for (const auto& object : engine.Objects()) {
        if (const TrackModule* data = FirstModule(*object)) modules.push_back({object.get(), data, object.get(), data});
    }
}

void AutopilotDriver::Update() {
    Player* player = MainManager::player.get();
    if (!player || !player->enabled()) {
        Hold(0);
        return;
    }
    // The objects that carry a module stay the same until objects or components come or go;
    // which of them count (tagged as road, active, not destroyed) is asked every frame.
    const engine::Engine& engine = gameObject().engine();
    if (modulesVersion != engine.StructureVersion()) {
        modulesVersion = engine.StructureVersion();
        Gather(engine);
    }
    // Most frames the modules that count are last frame's, in the same order: checked in place.
    bool changed = false;
    std::size_t counted = 0;
    bool sameModules = true;
    for (const Carrier& carrier : modules) {
        const TrackModule* data = Counted(carrier);
        if (!data) continue;
        engine::GameObject* module = carrier.object;
        if (counted >= lines.size() || !lines[counted].module.RefersTo(module)) {
            sameModules = false;
            break;
        }
        changed = Refresh(lines[counted], *module, *data) || changed;
        ++counted;
    }
    if (!sameModules || counted != lines.size()) {
        changed = true;
        nextLines.clear();
        std::size_t cursor = 0;
        for (const Carrier& carrier : modules) {
            const TrackModule* data = Counted(carrier);
            if (!data) continue;
            engine::GameObject* module = carrier.object;
            // Last frame's entry for this module, found from where the previous one was.
            std::size_t found = lines.size();
            for (std::size_t k = cursor; k < lines.size(); ++k) {
                if (lines[k].module.RefersTo(module)) {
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
            Refresh(nextLines.back(), *module, *data);
        }
        lines.swap(nextLines);
    }
    if (changed) {
        // Modules come back in laying order, so their centre lines join end to end; each module's
        // last run takes the segment joining it to the next module.
        centerLine.clear();
        pieces.clear();
        for (const ModuleLine& line : lines) {
            if (line.world.empty()) continue;
            if (!pieces.empty()) {
                Autopilot::Piece& previous = pieces.back();
                previous.end = centerLine.size();
                previous.min = glm::min(previous.min, line.world.front());
                previous.max = glm::max(previous.max, line.world.front());
            }
            const std::size_t base = centerLine.size();
            for (const Autopilot::Piece& run : line.runs) {
                pieces.push_back({base + run.begin, base + run.end, run.min, run.max});
            }
            centerLine.insert(centerLine.end(), line.world.begin(), line.world.end());
        }
    }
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
