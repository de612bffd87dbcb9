#include "platform/input/Input.h"

#include "platform/input/Gamepads.h"
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <array>
#include <vector>

namespace engine {
namespace {

// StateOf indexes by the enum's value without a check, so the Action values must stay within 0 to
// 3.
constexpr std::size_t ActionCount = 4;
constexpr uint32_t InjectedDevice = 0xFFFFFFFFu;

struct Source {
    uint32_t device;
    uint32_t control;
    bool operator==(const Source&) const = default;
};

struct ActionState {
    std::vector<Source> held;
    // Frame in which the edge is seen; 0: none yet.
    int64_t pressedFrame = 0;
    // Kept apart from pressedFrame, so a tap that begins and ends between two frames shows as both
    // Pressed and Released although Held is false.
    int64_t releasedFrame = 0;
};

// The state of the current engine's loaded scene. What was given in another scene, or to another
// engine, is forgotten when it is next asked for: an edge counts frames, and a back key pressed in
// one engine's frame 12 must not come up again in the next engine's frame 12.
std::array<ActionState, ActionCount>& States() {
    static std::array<ActionState, ActionCount> states;
    static uint64_t sceneStamp = 0;
    if (const Engine* engine = Engine::CurrentOrNull(); engine && engine->SceneStamp() != sceneStamp) {
        states = {};
        sceneStamp = engine->SceneStamp();
    }
    return states;
}

ActionState& StateOf(Action action) { return States()[static_cast<std::size_t>(action)]; }

// The frame that runs next: outside a frame Step will count up to it, inside one it is the next.
int64_t EdgeFrame() {
    const Engine* engine = Engine::CurrentOrNull();
    // Without an engine the stamp is 1, since 0 means no edge.
    return engine ? engine->FrameCount() + 1 : 1;
}

bool IsCurrent(int64_t edgeFrame) {
    if (edgeFrame == 0) return false;
    const Engine* engine = Engine::CurrentOrNull();
    if (!engine) return true;
    // A press at frame count 41, between frames, is stamped 42. It is current until frame 42 ends;
    // then 43 is compared and it is over.
    return engine->InFrame() ? engine->FrameCount() == edgeFrame : engine->FrameCount() + 1 == edgeFrame;
}

void SetHeld(ActionState& state, const Source& source, bool down) {
    auto found = std::find(state.held.begin(), state.held.end(), source);
    if (down) {
        if (found != state.held.end()) return;
        state.held.push_back(source);
        // Only the first source makes a press edge, and only the last one let go makes a release:
        // with Left and A both down, lifting A changes nothing.
        if (state.held.size() == 1) state.pressedFrame = EdgeFrame();
    } else {
        if (found == state.held.end()) return;
        state.held.erase(found);
        if (state.held.empty()) state.releasedFrame = EdgeFrame();
    }
}

} // namespace

bool Input::Held(Action action) { return !StateOf(action).held.empty(); }

bool Input::Pressed(Action action) { return IsCurrent(StateOf(action).pressedFrame); }

bool Input::Released(Action action) { return IsCurrent(StateOf(action).releasedFrame); }

void Input::InjectKey(Action action, bool down) {
    SetHeld(StateOf(action), Source{InjectedDevice, static_cast<uint32_t>(action)}, down);
}

void Input::SetSource(Action action, uint32_t device, uint32_t control, bool down) {
    SetHeld(StateOf(action), Source{device, control}, down);
}

void Input::ReleaseDevice(uint32_t device) {
    for (ActionState& state : States()) {
        // Walks a copy, because SetHeld erases from state.held.
        const std::vector<Source> held = state.held;
        for (const Source& s : held) {
            if (s.device == device) SetHeld(state, s, false);
        }
    }
}

int Input::Rumble(int64_t milliseconds) { return Gamepads::Rumble(milliseconds); }

int Input::GamepadCount() { return Gamepads::Count(); }

void Input::Reset() {
    // Drops held sources without a release edge, so Released does not report them.
    for (ActionState& state : States()) state = ActionState{};
}

} // namespace engine
