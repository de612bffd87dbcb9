#pragma once
#include "track/Autopilot.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Transform.h"

#include <glm/glm.hpp>
#include <cstdint>
#include <vector>

namespace engine {
class Engine;
class GameObject;
} // namespace engine

namespace velkar {

class TrackModule;

// Steers the ball along the road's centre line by pressing and releasing the on-screen buttons,
// as a player would (the --autopilot flag and the flow tests).
class AutopilotDriver final : public engine::Component {
public:
    engine::Ref<engine::GameObject> LeftButton;
    engine::Ref<engine::GameObject> RightButton;

    void Update() override;
    // Lets go of the button it holds, so that whoever steers next starts from nothing held.
    void OnDisable() override { Hold(0); }
    int Held() const { return held; }
    // Presses and lets go of the buttons so that `steer` is held: -1 left, +1 right, 0 neither.
    // A replay of a pilot's run holds what the pilot held, through the same presses.
    void Hold(int steer);

private:
    // A laid module's centre line in world points, kept while the module stays where it was.
    struct ModuleLine {
        engine::Ref<engine::GameObject> module;
        engine::PlacementRecord placement;
        std::vector<glm::vec2> local;
        std::vector<glm::vec2> world;
        // Runs of a few segments each with their bounds, indexed within `world`; the last one ends
        // at the last point, where the segment joining the next module starts.
        std::vector<Autopilot::Piece> runs;
    };

    // An object that carries a module, with the module found when the objects were gathered;
    // the pointers hold while the engine's structure does, the references tell what outlived a change.
    struct Carrier {
        engine::GameObject* object = nullptr;
        const TrackModule* data = nullptr;
        engine::Ref<engine::GameObject> objectRef;
        engine::Ref<const TrackModule> dataRef;
    };
    // Brings `modules` up to the engine's objects after its structure changed.
    void Gather(const engine::Engine& engine);
    // The module's data when it counts as road (tagged, active, not destroyed), else null.
    static const TrackModule* Counted(const Carrier& carrier);
    // Brings the line up to the module's centre line and placement; true when it had to.
    static bool Refresh(ModuleLine& line, const engine::GameObject& module, const TrackModule& data);

    Autopilot pilot;
    // The road as the pilot reads it, built again only when a module came, went or moved.
    std::vector<glm::vec2> centerLine;
    std::vector<Autopilot::Piece> pieces;
    std::vector<Carrier> modules;             // every object with a TrackModule, in creation order
    uint64_t modulesVersion = 0;              // the engine's structure when they were gathered
    uint64_t modulesMade = 0;                 // TrackModule::MadeCount() when they were last searched for
    std::vector<ModuleLine> lines;     // in laying order, as last seen
    std::vector<ModuleLine> nextLines; // this frame's, swapped in when done
    int held = 0;
};

} // namespace velkar
