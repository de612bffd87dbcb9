#include "platform/input/EventPump.h"

#include "platform/device/ToastOverlay.h"
#include "platform/input/Gamepads.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/FramePacer.h"
#include "platform/render/SdlSystem.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PauseCard.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include "platform/web/WebPage.h"
#endif

#include <optional>

namespace engine {
namespace {

// Devices as Input tells them apart; gamepads use their SDL instance id, which is never negative.
constexpr uint32_t KeyboardDevice = 0x80000000u;
constexpr uint32_t PadDevice(SDL_JoystickID id) { return static_cast<uint32_t>(id) & 0x7FFFFFFFu; }
// A stick direction gets a control number of its own beyond the buttons.
constexpr uint32_t StickControl(int axis, bool positive) { return 0x100u + static_cast<uint32_t>(axis) * 2u + (positive ? 1u : 0u); }

constexpr int MousePointer = -1;
// The stick presses past half way and lets go below a quarter, so a resting thumb does not flicker.
constexpr Sint16 StickPress = 16384;
constexpr Sint16 StickRelease = 8192;

std::optional<Action> KeyAction(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_A: return Action::SteerLeft;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_D: return Action::SteerRight;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK: return Action::Back;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE: return Action::Confirm;
    default: return std::nullopt;
    }
}

std::optional<Action> PadAction(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Action::SteerLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Action::SteerRight;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return Action::Back;
    case SDL_CONTROLLER_BUTTON_A: return Action::Confirm;
    default: return std::nullopt;
    }
}

bool IsEnter(SDL_Scancode key) { return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER; }

// Tab and Up/Down always move the focus; Left/Right steer too, so they move it only once a control
// has it (a run's screen has none).
std::optional<EventSystem::Move> KeyMove(SDL_Scancode key, Uint16 mod) {
    switch (key) {
    case SDL_SCANCODE_TAB: return (mod & KMOD_SHIFT) ? EventSystem::Move::Previous : EventSystem::Move::Next;
    case SDL_SCANCODE_UP: return EventSystem::Move::Up;
    case SDL_SCANCODE_DOWN: return EventSystem::Move::Down;
    case SDL_SCANCODE_LEFT: return EventSystem::Move::Left;
    case SDL_SCANCODE_RIGHT: return EventSystem::Move::Right;
    default: return std::nullopt;
    }
}

std::optional<EventSystem::Move> PadMove(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return EventSystem::Move::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return EventSystem::Move::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return EventSystem::Move::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return EventSystem::Move::Right;
    default: return std::nullopt;
    }
}

} // namespace

struct EventPump::Handler {
    EventPump& pump;
    // Only the last mouse position of a frame matters for hovering.
    std::optional<glm::vec2> mouseMotion;

    void SetPaused(bool paused) {
        if (pump.windowPaused_ == paused) return;
        pump.windowPaused_ = paused;
        if (!paused) {
            // The game goes on when the player answers the pause card, not when the focus is back.
            if (!PauseCard::Shown()) pump.HoldPause(false);
            return;
        }
        pump.HoldPause(true);
        // Releases that happen while another window has the focus never arrive here.
        Input::ReleaseDevice(KeyboardDevice);
        pump.engine_.MainThread().Post([] { EventSystem::CancelAll(); });
        EventPump* self = &pump;
        PauseCard::Raise([self] { self->HoldPause(false); });
    }

    void Key(const SDL_KeyboardEvent& key) {
        const SDL_Scancode code = key.keysym.scancode;
        if (key.type == SDL_KEYDOWN) {
            const bool toggle = code == SDL_SCANCODE_F11 || (IsEnter(code) && (key.keysym.mod & KMOD_ALT));
            if (toggle) {
                if (!key.repeat && pump.hooks_.toggleFullscreen) pump.hooks_.toggleFullscreen();
                return;
            }
            if (key.repeat) return;
            // Any key answers the pause card, and only that.
            if (PauseCard::Shown()) {
                PauseCard::Dismiss();
                return;
            }
            if (!Overlays::AnyShown()) Navigate(KeyMove(code, key.keysym.mod), KeyAction(code));
        }
        // The release of an Enter that toggled fullscreen finds no held source and changes nothing.
        if (auto action = KeyAction(code)) {
            const bool down = key.type == SDL_KEYDOWN;
            // An overlay on screen takes the keys; a key let go under it still lets go in the game.
            if (Overlays::AnyShown()) {
                if (!down) Input::SetSource(*action, KeyboardDevice, static_cast<uint32_t>(code), false);
                Overlays::RouteKey(*action, down);
                return;
            }
            Input::SetSource(*action, KeyboardDevice, static_cast<uint32_t>(code), down);
        }
    }

    // Moves the focus and presses the focused control in the next frame, with the pointers.
    void Navigate(std::optional<EventSystem::Move> move, std::optional<Action> action) {
        Engine* engine = &pump.engine_;
        if (move) {
            const bool always = *move != EventSystem::Move::Left && *move != EventSystem::Move::Right;
            engine->MainThread().Post([engine, move = *move, always] {
                if (always || EventSystem::Focused()) EventSystem::Navigate(*engine, move);
            });
        }
        if (action == Action::Confirm) engine->MainThread().Post([engine] { EventSystem::SubmitFocused(*engine); });
    }

    void PadButton(const SDL_ControllerButtonEvent& button) {
        const bool pressed = button.state == SDL_PRESSED;
        if (pressed && !Overlays::AnyShown()) Navigate(PadMove(button.button), PadAction(button.button));
        if (auto action = PadAction(button.button)) {
            const bool down = button.state == SDL_PRESSED;
            if (Overlays::AnyShown()) {
                if (!down) Input::SetSource(*action, PadDevice(button.which), button.button, false);
                Overlays::RouteKey(*action, down);
                return;
            }
            Input::SetSource(*action, PadDevice(button.which), button.button, down);
        }
    }

    void PadAxis(const SDL_ControllerAxisEvent& axis) {
        if (axis.axis != SDL_CONTROLLER_AXIS_LEFTX) return;
        const uint32_t device = PadDevice(axis.which);
        const Sint16 v = axis.value;
        auto apply = [&](Action action, bool positive, bool beyondPress, bool withinRelease) {
            const uint32_t control = StickControl(axis.axis, positive);
            if (beyondPress) Input::SetSource(action, device, control, true);
            else if (withinRelease) Input::SetSource(action, device, control, false);
        };
        apply(Action::SteerLeft, false, v <= -StickPress, v > -StickRelease);
        apply(Action::SteerRight, true, v >= StickPress, v < StickRelease);
    }

    glm::vec2 ToCanvas(glm::vec2 windowPoint, glm::vec2 canvasSize) const {
        return pump.hooks_.windowToCanvas ? pump.hooks_.windowToCanvas(windowPoint, canvasSize) : windowPoint;
    }

    void Pointer(glm::vec2 windowPoint, int pointerId, bool down) {
        const glm::vec2 canvasSize = Canvas::PrimarySize(pump.engine_);
        const glm::vec2 point = ToCanvas(windowPoint, canvasSize);
        Engine* engine = &pump.engine_;
        pump.engine_.MainThread().Post([engine, point, canvasSize, pointerId, down] {
            // The toast is drawn over everything, so a press on one that takes taps is its alone.
            if (down && Toast::TapAt(point, canvasSize, engine->RealTime())) return;
            // An overlay takes the pointer; a press begun in the game before it came is let go.
            if (Overlays::RoutePointer(point, down)) {
                if (!down && EventSystem::IsPointerDown(pointerId)) EventSystem::CancelAll();
                return;
            }
            if (down) {
                EventSystem::PointerDown(*engine, point, pointerId);
            } else {
                EventSystem::PointerUp(*engine, point, pointerId);
            }
        });
    }

    void Finger(const SDL_TouchFingerEvent& finger) {
        const glm::vec2 size = pump.hooks_.windowSize ? pump.hooks_.windowSize() : glm::vec2(1.0f);
        // Finger ids are small counters per touch device; the mouse keeps -1 to itself.
        const int id = static_cast<int>(finger.fingerId & 0x3FFFFFFF);
        Pointer(glm::vec2(finger.x, finger.y) * size, id, finger.type == SDL_FINGERDOWN);
    }

    void WindowEvent(const SDL_WindowEvent& window) {
        if (pump.hooks_.windowId != 0 && window.windowID != pump.hooks_.windowId) return;
        switch (window.event) {
        // A web page that is hidden (another tab, the phone's screen off) comes as a hidden window.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: SetPaused(true); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: SetPaused(false); break;
        case SDL_WINDOWEVENT_CLOSE: pump.engine_.Quit(); break;
        case SDL_WINDOWEVENT_LEAVE:
            mouseMotion.reset();
            pump.engine_.MainThread().Post([] { EventSystem::PointerLeave(); });
            break;
        default: break;
        }
    }

    void Apply(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: pump.engine_.Quit(); break;
        case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
        case SDL_WINDOWEVENT: WindowEvent(event.window); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(event.key); break;
        case SDL_CONTROLLERDEVICEADDED: Gamepads::Open(event.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            Input::ReleaseDevice(PadDevice(event.cdevice.which));
            Gamepads::Close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: PadButton(event.cbutton); break;
        case SDL_CONTROLLERAXISMOTION: PadAxis(event.caxis); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            Pointer(glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), MousePointer,
                    event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            mouseMotion = glm::vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: Finger(event.tfinger); break;
        default: break;
        }
    }
};

EventPump::EventPump(Engine& engine, Window* window) : EventPump(engine, WindowHooks{}) {
    if (!window) return;
    hooks_.toggleFullscreen = [window] { window->ToggleFullscreen(); };
    hooks_.windowToCanvas = [window](glm::vec2 p, glm::vec2 canvasSize) { return window->WindowToCanvas(p, canvasSize); };
    const uint32_t id = window->Id();
    hooks_.windowSize = [id] {
        int w = 0;
        int h = 0;
        if (SDL_Window* sdlWindow = SDL_GetWindowFromID(id)) SDL_GetWindowSize(sdlWindow, &w, &h);
        return glm::vec2(static_cast<float>(w), static_cast<float>(h));
    };
    hooks_.windowId = id;
}

EventPump::EventPump(Engine& engine, WindowHooks hooks) : engine_(engine), hooks_(std::move(hooks)) {
    Input::Reset();
    EventSystem::Reset();
    started_ = SdlSystem::Require(SdlSystem::Events);
    if (!started_) {
        Log::Error("Input events are not available; the game takes no keys or pointers");
        return;
    }
    if (!SdlSystem::Require(SdlSystem::GameController)) Log::Error("Gamepads are not available");
}

EventPump::~EventPump() {
    PauseCard::Withdraw();
    Gamepads::CloseAll();
}

void EventPump::HoldPause(bool held) {
    if (focusPaused_ == held) return;
    focusPaused_ = held;
    Log::Info(held ? "Paused: the window was hidden or lost the focus" : "Play goes on after the pause");
    engine_.NotifyPause(held, Engine::PauseSource::Focus);
    if (focusListener_) focusListener_(held);
#if defined(__EMSCRIPTEN__)
    // A hidden page may be closed without another frame: what this frame writes at the pause (the
    // save, the log, the events) goes to the browser's storage once the frame is done.
    if (held) web::PersistFiles();
#endif
}

void EventPump::Pump() {
    if (!started_) return;
    Handler handler{*this, std::nullopt};
    // One trip to the window system and the gamepads a frame: SDL_PollEvent makes one for every
    // event it hands out, a dozen a frame while the mouse moves over the window.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handler.Apply(event);
    if (handler.mouseMotion) {
        const glm::vec2 point = handler.ToCanvas(*handler.mouseMotion, Canvas::PrimarySize(engine_));
        Engine* engine = &engine_;
        engine_.MainThread().Post([engine, point] {
            // An overlay on screen covers every button of the game.
            if (Overlays::AnyShown()) {
                EventSystem::PointerLeave();
            } else {
                EventSystem::PointerMove(*engine, point);
            }
        });
    }
}

void EventPump::WaitForEvents(int milliseconds) noexcept {
#if defined(__EMSCRIPTEN__)
    // A page delivers events only while the game waits for its next animation frame.
    (void)milliseconds;
    FramePacer::Sleep(0.0);
    return;
#endif
    if (milliseconds <= 0) return;
    if (!started_) {
        SDL_Delay(static_cast<Uint32>(milliseconds));
        return;
    }
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

} // namespace engine
