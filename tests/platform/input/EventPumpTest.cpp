/*
 * Feeds synthetic SDL events through the real SDL queue and checks what the pump makes of them:
 * action states, UI clicks, hover and focus, overlay input, pauses, fullscreen toggles and
 * gamepads. A test pushes events, calls Pump to turn them into input, then steps the engine, which
 * is when the UI reacts. Input, EventSystem and Overlays hold state shared by the whole process,
 * so the fixture resets them after each of its tests. Losing focus, minimising or hiding pauses
 * the engine under a card that one press answers, and several tests follow that path from event to
 * pause listener.
 */
#include "platform/input/EventPump.h"
#include "platform/input/Gamepads.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Overlay.h"
#include "platform/ui/PauseCard.h"
#include "platform/ui/UiTestScene.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

struct EventPumpTest : ::testing::Test {
    engine::test::UiTestScene scene; // 1000 x 2000 canvas
    // Refers into scene, so scene has to stay declared above it.
    Engine& engine = scene.engine;
    int toggles = 0;
    // One entry per pause notice, true for a pause and false for a resume. Comparing the whole
    // list also catches a notice sent twice.
    std::vector<bool> pauses;
    std::unique_ptr<EventPump> pump;

    // The hooks stand in for a real window: a 500 x 1000 window doubled onto the 1000 x 2000
    // canvas, so window point (150, 150) is canvas point (300, 300).
    EventPumpTest() {
        EventPump::WindowHooks hooks;
        hooks.toggleFullscreen = [this] { ++toggles; };
        hooks.windowToCanvas = [](glm::vec2 p, glm::vec2) { return p * 2.0f; };
        hooks.windowSize = [] { return glm::vec2(500.0f, 1000.0f); };
        Make(hooks);
        engine.AddPauseListener([this](bool paused) { pauses.push_back(paused); });
    }
    // The pump goes first, while the engine it was built with still exists; the static state is
    // then cleared so no held key, pointer or overlay reaches the next test.
    ~EventPumpTest() override {
        pump.reset();
        Overlays::Reset();
        Input::Reset();
        EventSystem::Reset();
    }
    // Drops the old pump before building the next, so two never exist together. The flush empties
    // the SDL queue, so a test sees only the events it pushes afterwards.
    void Make(const EventPump::WindowHooks& hooks) {
        pump.reset();
        pump = std::make_unique<EventPump>(engine, hooks);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // One whole frame. Tests that look at a press or at the UI before it reacts call Pump and Step
    // separately, to check the state in between.
    void Frame() {
        pump->Pump();
        engine.Step(1.0f / 60);
    }

    // SDL copies the event into its queue and returns 1 when it was added; 0 means a filter
    // dropped it. A failed ASSERT leaves only this helper, so the calling test runs on with the
    // failure recorded.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void Key(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.keysym.mod = mod;
        Push(e);
    }
    // The fixture's hooks leave windowId at its default, and events from window 1 count under it;
    // a test that sets windowId must pass a matching id.
    static void Window(SDL_WindowEventID what, Uint32 windowId = 1) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = windowId;
        Push(e);
    }
    // The pad id needs no opened device: button and axis events are mapped from the event alone,
    // so tests may use any id, such as 42.
    static void PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = pad;
        e.cbutton.button = static_cast<Uint8>(button);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    }
    // The value is SDL's raw axis range, -32768 to 32767, with negative to the left.
    static void PadStick(SDL_JoystickID pad, Sint16 x) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = pad;
        e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        e.caxis.value = x;
        Push(e);
    }
    // Takes window points, not canvas points. Passing SDL_TOUCH_MOUSEID as which marks the event
    // as the mouse copy SDL makes of a touch.
    static void Mouse(glm::vec2 p, bool down, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = button;
        e.button.x = static_cast<Sint32>(p.x);
        e.button.y = static_cast<Sint32>(p.y);
        Push(e);
    }
    static void Motion(glm::vec2 p, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = static_cast<Sint32>(p.x);
        e.motion.y = static_cast<Sint32>(p.y);
        Push(e);
    }
    // SDL gives finger positions as fractions of the window. With the fixture's sizes, 0.3 across
    // is 150 in the window and 300 on the canvas.
    static void Finger(glm::vec2 fraction, SDL_FingerID id, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.fingerId = id;
        e.tfinger.x = fraction.x;
        e.tfinger.y = fraction.y;
        Push(e);
    }
};

} // namespace

// Each key goes through press, auto-repeat and release, with the state read after Pump. The Step
// after the press ends its frame, so a repeat counted as a press would show up in the next one.
TEST_F(EventPumpTest, KeysMapToActions) {
    const std::pair<SDL_Scancode, Action> keys[] = {
        {SDL_SCANCODE_LEFT, Action::SteerLeft},   {SDL_SCANCODE_A, Action::SteerLeft},
        {SDL_SCANCODE_RIGHT, Action::SteerRight}, {SDL_SCANCODE_D, Action::SteerRight},
        {SDL_SCANCODE_ESCAPE, Action::Back},      {SDL_SCANCODE_RETURN, Action::Confirm},
        {SDL_SCANCODE_KP_ENTER, Action::Confirm}, {SDL_SCANCODE_SPACE, Action::Confirm},
    };
    for (const auto& [code, action] : keys) {
        Key(code, true);
        pump->Pump();
        EXPECT_TRUE(Input::Pressed(action)) << SDL_GetScancodeName(code);
        EXPECT_TRUE(Input::Held(action)) << SDL_GetScancodeName(code);
        engine.Step(1.0f / 60);
        Key(code, true, KMOD_NONE, 1); // auto-repeat is no new press
        pump->Pump();
        EXPECT_FALSE(Input::Pressed(action)) << SDL_GetScancodeName(code);
        Key(code, false);
        pump->Pump();
        EXPECT_TRUE(Input::Released(action)) << SDL_GetScancodeName(code);
        EXPECT_FALSE(Input::Held(action)) << SDL_GetScancodeName(code);
        engine.Step(1.0f / 60);
    }
    // W has no action, so its press must leave all four actions alone.
    Key(SDL_SCANCODE_W, true);
    pump->Pump();
    for (Action a : {Action::SteerLeft, Action::SteerRight, Action::Back, Action::Confirm}) EXPECT_FALSE(Input::Held(a));
}

// The fullscreen shortcut has to be swallowed as a whole, press, repeat and release, or the game
// would see half of a Confirm.
TEST_F(EventPumpTest, AltEnterAndF11ToggleFullscreenAndNeverReachTheGame) {
    Key(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, KMOD_LALT, 1);
    Key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
    pump->Pump();
    // Three events, one toggle: only the first press counts, not the repeat or the release.
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(Input::Pressed(Action::Confirm));
    EXPECT_FALSE(Input::Released(Action::Confirm));
    engine.Step(1.0f / 60);

    // Alt let go before Enter: the Enter release still changes nothing.
    Key(SDL_SCANCODE_KP_ENTER, true, KMOD_RALT);
    Key(SDL_SCANCODE_KP_ENTER, false);
    Key(SDL_SCANCODE_F11, true);
    Key(SDL_SCANCODE_F11, false);
    pump->Pump();
    // The keypad Enter with the right Alt and F11 add one toggle each to the first, 1 + 2 = 3.
    EXPECT_EQ(toggles, 3);
    EXPECT_FALSE(Input::Pressed(Action::Confirm));
    EXPECT_FALSE(Input::Released(Action::Confirm));
    engine.Step(1.0f / 60);

    // A plain Enter afterwards must confirm again, which shows that swallowing the earlier ones
    // left nothing stuck.
    Key(SDL_SCANCODE_RETURN, true);
    pump->Pump();
    EXPECT_TRUE(Input::Pressed(Action::Confirm));
    EXPECT_EQ(toggles, 3);
}

// The loop of a suspended game waits for events; the one that wakes it is still there for the
// pump. The focus coming back leaves the game paused under the pause card; the player's key
// resumes it in the next frame.
TEST_F(EventPumpTest, FramesStandStillUntilThePauseCardIsAnswered) {
    Frame();
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    ASSERT_TRUE(engine.IsPaused());
    EXPECT_TRUE(PauseCard::Shown());
    // Paused frames still pump and step, but the frame count must not move; it is the measure of
    // whether the game advanced.
    const int64_t frame = engine.FrameCount();
    for (int i = 0; i < 3; ++i) {
        pump->WaitForEvents(1);
        Frame();
    }
    EXPECT_EQ(engine.FrameCount(), frame);

    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    pump->WaitForEvents(2000); // bounded; returns at once with an event waiting
    Frame();
    EXPECT_TRUE(engine.IsPaused()) << "no play in the instant the focus is back";
    EXPECT_TRUE(PauseCard::Shown());
    EXPECT_EQ(engine.FrameCount(), frame);

    // W maps to no action, so this shows that an answer to the card need not be a key the game
    // uses.
    Key(SDL_SCANCODE_W, true);
    pump->WaitForEvents(2000);
    Frame();
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_FALSE(PauseCard::Shown());
    // The frame that takes the answer already runs, so the count rises by exactly one.
    EXPECT_EQ(engine.FrameCount(), frame + 1);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// Whatever the player answers the card with only answers it: the game sees no press of its own.
TEST_F(EventPumpTest, AKeyAClickATouchOrAPadButtonAnswersThePauseCardAndNothingElse) {
    int clicks = 0;
    // The button covers canvas 100 to 500 both ways. The mouse at (150, 150) and the finger at
    // (0.3, 0.15) both land on (300, 300), inside it, so an answer leaking through the card would
    // click it.
    scene.Box("Play", nullptr, {100, 100}, {400, 400})->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });
    const std::pair<const char*, std::function<void()>> answers[] = {
        {"an unmapped key", [] { Key(SDL_SCANCODE_W, true); }},
        {"Enter", [] { Key(SDL_SCANCODE_RETURN, true); }},
        {"a steering key", [] { Key(SDL_SCANCODE_LEFT, true); }},
        {"the mouse on a button", [] { Mouse({150, 150}, true); }},
        {"a finger", [] { Finger({0.3f, 0.15f}, 3, true); }},
        {"a pad button", [] { PadButton(42, SDL_CONTROLLER_BUTTON_A, true); }},
    };
    for (const auto& [what, answer] : answers) {
        SCOPED_TRACE(what);
        // The list is shared by all the cases, so each starts it afresh.
        pauses.clear();
        Window(SDL_WINDOWEVENT_FOCUS_LOST);
        Frame();
        Window(SDL_WINDOWEVENT_FOCUS_GAINED);
        Frame();
        ASSERT_TRUE(PauseCard::Shown());
        answer();
        Frame();
        EXPECT_FALSE(PauseCard::Shown());
        // A second frame gives a press that was merely delayed the chance to show up.
        Frame();
        EXPECT_FALSE(engine.IsPaused());
        EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
        for (Action a : {Action::SteerLeft, Action::SteerRight, Action::Back, Action::Confirm}) EXPECT_FALSE(Input::Held(a));
        // Pointer -1 is the mouse and 3 is the finger id used above.
        EXPECT_FALSE(EventSystem::IsPointerDown(-1));
        EXPECT_FALSE(EventSystem::IsPointerDown(3));
        // Let go of whatever answered, as the player's finger does.
        Key(SDL_SCANCODE_W, false);
        Key(SDL_SCANCODE_RETURN, false);
        Key(SDL_SCANCODE_LEFT, false);
        Mouse({150, 150}, false);
        Finger({0.3f, 0.15f}, 3, false);
        PadButton(42, SDL_CONTROLLER_BUTTON_A, false);
        Frame();
        // Checked after the releases, since a click takes a press and a release on the button.
        EXPECT_EQ(clicks, 0);
    }
}

// Several window events can report one absence, and the listener must hear one pause for it. The
// expected list grows through the test: two pauses with their answers, then a fifth entry from the
// pump bound to window 7.
TEST_F(EventPumpTest, FocusLossAndMinimisingPauseOnlyOnChanges) {
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    ASSERT_TRUE(Input::Held(Action::SteerLeft));

    // Two causes in one frame, but a single pause.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_TRUE(engine.IsPaused());
    EXPECT_FALSE(Input::Held(Action::SteerLeft)); // its release went to another window
    Window(SDL_WINDOWEVENT_RESTORED);
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Window(SDL_WINDOWEVENT_FOCUS_LOST); // lost again before the card was answered
    Window(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Still paused after coming back, leaving and coming back again; none of it adds an entry, and
    // the space key then resumes.
    Frame();
    Key(SDL_SCANCODE_SPACE, true);
    Frame();
    // Minimising alone, without a focus loss, is enough for the second pause. This time a mouse
    // press answers it.
    Window(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    Window(SDL_WINDOWEVENT_RESTORED);
    Frame();
    Mouse({150, 150}, true);
    Frame();
    Frame();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(engine.IsPaused());

    // With windowId set, events from other windows are ignored: the loss in window 8 adds nothing,
    // the one in window 7 adds the last true.
    EventPump::WindowHooks hooks;
    hooks.windowId = 7;
    Make(hooks);
    Window(SDL_WINDOWEVENT_FOCUS_LOST, 8); // another window's
    Frame();
    Window(SDL_WINDOWEVENT_FOCUS_LOST, 7);
    Frame();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false, true}));

    EXPECT_FALSE(engine.QuitRequested());
    // The engine is still paused here, so the quit request has to get through a pause, and it does
    // so in Pump without a Step.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    pump->Pump();
    EXPECT_TRUE(engine.QuitRequested());
}

// A page hidden behind another tab pauses under the card; showing it again leaves the card up.
TEST_F(EventPumpTest, HidingTheWindowPausesUntilThePauseCardIsAnswered) {
    Window(SDL_WINDOWEVENT_SHOWN); // every window starts with one
    Frame();
    EXPECT_FALSE(engine.IsPaused());
    Window(SDL_WINDOWEVENT_HIDDEN);
    Frame();
    EXPECT_TRUE(engine.IsPaused());
    EXPECT_TRUE(PauseCard::Shown());
    Window(SDL_WINDOWEVENT_SHOWN);
    Frame();
    EXPECT_TRUE(engine.IsPaused());
    Key(SDL_SCANCODE_SPACE, true);
    Frame();
    Frame();
    EXPECT_FALSE(engine.IsPaused());
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// Covers the button table, the stick's two thresholds and the release of held input when a pad
// goes away.
TEST_F(EventPumpTest, GamepadButtonsAndStickMapToActions) {
    const SDL_JoystickID pad = 42;
    const std::pair<SDL_GameControllerButton, Action> buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Action::SteerLeft},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Action::SteerLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Action::SteerRight},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Action::SteerRight},
        {SDL_CONTROLLER_BUTTON_B, Action::Back},
        {SDL_CONTROLLER_BUTTON_BACK, Action::Back},
        {SDL_CONTROLLER_BUTTON_A, Action::Confirm},
    };
    for (const auto& [button, action] : buttons) {
        PadButton(pad, button, true);
        pump->Pump();
        EXPECT_TRUE(Input::Pressed(action)) << SDL_GameControllerGetStringForButton(button);
        PadButton(pad, button, false);
        pump->Pump();
        EXPECT_FALSE(Input::Held(action)) << SDL_GameControllerGetStringForButton(button);
        engine.Step(1.0f / 60);
    }
    // Y is left out of the mapping, so pressing it holds nothing.
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, true);
    pump->Pump();
    for (Action a : {Action::SteerLeft, Action::SteerRight, Action::Back, Action::Confirm}) EXPECT_FALSE(Input::Held(a));

    // The stick presses past half way and lets go only near the centre.
    const std::tuple<Sint16, bool, bool> stick[] = {
        {-10000, false, false}, {-20000, true, false}, {-10000, true, false},
        {-4000, false, false},  {20000, false, true},  {-20000, true, false},
    };
    for (const auto& [x, left, right] : stick) {
        PadStick(pad, x);
        pump->Pump();
        EXPECT_EQ(Input::Held(Action::SteerLeft), left) << x;
        EXPECT_EQ(Input::Held(Action::SteerRight), right) << x;
    }

    // Unplugging lets go of whatever the pad held.
    PadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = pad;
    Push(removed);
    pump->Pump();
    // SteerLeft was still held by the last stick row and Confirm by the A button, so both an axis
    // and a button are let go.
    EXPECT_FALSE(Input::Held(Action::SteerLeft));
    EXPECT_FALSE(Input::Held(Action::Confirm));
}

namespace {
// Written by the virtual pad's callback; the test sets the count back to zero before it rumbles.
int rumbles = 0;
Uint16 rumbleStrength = 0;
// Plays the motor of the virtual pad: SDL calls it with the low and high frequency strengths and
// takes 0 as success.
int CountRumble(void*, Uint16 low, Uint16) {
    ++rumbles;
    rumbleStrength = low;
    return 0;
}
} // namespace

// Uses SDL's virtual joystick to go through a pad's whole life: a failed opening, connecting, a
// button press, rumble and disconnecting.
TEST_F(EventPumpTest, PadsArePluggedInAndOutWhileRunning) {
    Log::Capture capture;
    SDL_Event bogus{};
    bogus.type = SDL_CONTROLLERDEVICEADDED;
    // For an added device this field is a device index, not an instance id. No device has index
    // 99, so opening fails and must leave only a log message and a count of zero.
    bogus.cdevice.which = 99;
    Push(bogus);
    pump->Pump();
    EXPECT_EQ(Input::GamepadCount(), 0);
    EXPECT_TRUE(capture.ContainsPart("Gamepad 99 cannot be opened"));

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Pad";
    desc.Rumble = CountRumble;
    // Attaching makes SDL queue its own device-added event, so the next Pump opens the pad as it
    // would a real one.
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    pump->Pump();
    EXPECT_EQ(Input::GamepadCount(), 1);
    EXPECT_TRUE(capture.Contains("Gamepad connected: Test Pad"));

    // SDL finds a joystick by instance id only if it is open, so a non-null result also shows that
    // the pump opened it. The pointer is borrowed and is not closed here.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    pump->Pump();
    EXPECT_TRUE(Input::Held(Action::SteerRight));

    rumbles = 0;
    // The result is the number of pads that rumbled: one here, none for a duration of 0, and none
    // once the pad is gone.
    EXPECT_EQ(Input::Rumble(200), 1);
    EXPECT_EQ(rumbles, 1);
    EXPECT_GT(rumbleStrength, 0);
    EXPECT_EQ(Input::Rumble(0), 0);

    // Detached with the shoulder button still down, so the steering it held has to be released
    // too.
    SDL_JoystickDetachVirtual(device);
    pump->Pump();
    EXPECT_EQ(Input::GamepadCount(), 0);
    EXPECT_FALSE(Input::Held(Action::SteerRight));
    EXPECT_TRUE(capture.Contains("Gamepad disconnected: Test Pad"));
    EXPECT_EQ(Input::Rumble(200), 0);
}

// Clicks are counted by the button's listener. The first part also fixes the timing: Pump only
// queues the pointer, and the click comes with the Step.
TEST_F(EventPumpTest, MouseAndFingersPressTheUiInTheNextFrame) {
    int clicks = 0;
    GameObject* start = scene.Box("StartButton", nullptr, {200, 200}, {200, 200});
    start->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });

    Mouse({150, 150}, true); // window point; the hooks double it onto the canvas
    Mouse({160, 160}, false);
    pump->Pump();
    EXPECT_EQ(clicks, 0);
    engine.Step(1.0f / 60);
    EXPECT_EQ(clicks, 1);

    // Copies of touches, other buttons and releases outside do not click.
    Mouse({150, 150}, true, SDL_TOUCH_MOUSEID);
    Mouse({150, 150}, false, SDL_TOUCH_MOUSEID);
    Mouse({150, 150}, true, 0, SDL_BUTTON_RIGHT);
    Mouse({150, 150}, false, 0, SDL_BUTTON_RIGHT);
    Mouse({150, 150}, true);
    // The release at window (10, 10) is canvas (20, 20), outside the button's 200 to 400, so the
    // press before it makes no click.
    Mouse({10, 10}, false);
    Frame();
    EXPECT_EQ(clicks, 1);

    // Fingers come as fractions of the 500 x 1000 window.
    Finger({0.3f, 0.15f}, 3, true);
    Frame();
    EXPECT_TRUE(EventSystem::IsPointerDown(3));
    // The finger moved slightly, to canvas (310, 320), which is still on the button, so it counts
    // as a click.
    Finger({0.31f, 0.16f}, 3, false);
    Frame();
    EXPECT_EQ(clicks, 2);

    // A pointer held when the window loses focus is let go without a click.
    Mouse({150, 150}, true);
    Frame();
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(EventSystem::IsPointerDown(-1));
    // This release arrives after the pointer was already let go, so it must not complete the old
    // press.
    Mouse({150, 150}, false);
    Frame();
    EXPECT_EQ(clicks, 2);
}

// Records what reaches it, counts its ticks and closes itself on Back.
struct RecordingOverlay final : Overlay {
    std::vector<std::string> seen;
    int ticks = 0;
    // Adds one empty entry per drawn overlay, so the list's size tells how many were drawn.
    void Draw(DrawList& list, double) override { list.screen.push_back({}); }
    void Tick(double) override { ++ticks; }
    // Keeps only the x coordinate, in canvas units and cut to a whole number: a press at window x
    // 150 is recorded as "down 300".
    void Pointer(glm::vec2 p, bool down) override {
        seen.push_back((down ? "down " : "up ") + std::to_string(static_cast<int>(p.x)));
    }
    void Key(Action action, bool down) override {
        seen.push_back(std::string(action == Action::Back ? "back" : "other") + (down ? " down" : " up"));
        // Closes on the release, so the overlay receives both halves of the key. The test holds
        // its own shared_ptr, which keeps the object alive while it closes itself.
        if (action == Action::Back && !down) Overlays::Close(this);
    }
    std::string_view Name() const override { return "recording"; }
};

TEST_F(EventPumpTest, TheMouseHoversButtonsInTheNextFrameAndNotUnderAnOverlay) {
    GameObject* start = scene.Box("StartButton", nullptr, {200, 200}, {200, 200});
    auto* button = start->AddComponent<Button>();
    Motion({150, 150}); // canvas (300, 300): over the button
    pump->Pump();
    EXPECT_EQ(EventSystem::Hovered(), nullptr);
    engine.Step(1.0f / 60);
    EXPECT_EQ(EventSystem::Hovered(), button);

    // Only the last position of a frame counts; touch copies do not move it.
    Motion({150, 150});
    Motion({10, 10});
    // If touch copies counted, this last one would put the pointer back on the button and the
    // hover would not be null.
    Motion({150, 150}, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_EQ(EventSystem::Hovered(), nullptr);
    Motion({150, 150});
    Frame();
    // The pointer leaving the window ends the hover, although no motion event follows.
    Window(SDL_WINDOWEVENT_LEAVE);
    Frame();
    EXPECT_EQ(EventSystem::Hovered(), nullptr);

    auto overlay = std::make_shared<RecordingOverlay>();
    Overlays::Show(overlay);
    // The same motion that hovered the button before must find nothing while an overlay is shown.
    Motion({150, 150});
    Frame();
    EXPECT_EQ(EventSystem::Hovered(), nullptr);
    Overlays::Reset();
}

// Follows input with two overlays stacked: the top one takes it all, both tick, and closing them
// hands input back to the button below.
TEST_F(EventPumpTest, AnOverlayTakesPointersAndKeysAndTicksWhilePaused) {
    Overlays::Reset();
    // Connects the overlays to this engine, whose steps are to tick them.
    Overlays::AttachTo(engine);
    int clicks = 0;
    GameObject* start = scene.Box("StartButton", nullptr, {200, 200}, {200, 200});
    start->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });

    // A steering key held when the overlay comes is let go through it, not left held.
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    ASSERT_TRUE(Input::Held(Action::SteerLeft));
    auto lower = std::make_shared<RecordingOverlay>();
    auto top = std::make_shared<RecordingOverlay>();
    Overlays::Show(lower);
    Overlays::Show(top);
    Key(SDL_SCANCODE_LEFT, false);
    Mouse({150, 150}, true);
    Mouse({150, 150}, false);
    Frame();
    EXPECT_FALSE(Input::Held(Action::SteerLeft));
    EXPECT_EQ(clicks, 0) << "the button under the overlay was pressed";
    EXPECT_EQ(top->seen, (std::vector<std::string>{"other up", "down 300", "up 300"}));
    EXPECT_TRUE(lower->seen.empty()) << "only the top overlay takes input";

    // Paused beneath, both still tick in real time, and both draw, the top one last.
    engine.NotifyPause(true);
    const int ticksBefore = top->ticks;
    Frame();
    Frame();
    // Two frames, two ticks each, although the engine is paused. Both overlays were shown
    // together, so one starting count serves for both.
    EXPECT_EQ(top->ticks, ticksBefore + 2);
    EXPECT_EQ(lower->ticks, ticksBefore + 2);
    DrawList list;
    Overlays::AppendAll(list, engine.RealTime());
    EXPECT_EQ(list.screen.size(), 2u);

    // Escape goes to the top overlay, which closes; the game does not see a Back press.
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame();
    EXPECT_FALSE(Input::Pressed(Action::Back));
    // Only the top overlay closed on the Escape; the lower one stays and is now the one to take
    // input.
    EXPECT_EQ(Overlays::Top(), lower.get());
    Overlays::Close(lower.get());
    EXPECT_FALSE(Overlays::AnyShown());
    // The pause set by hand has to end before the click, which needs a running game to reach the
    // button.
    engine.NotifyPause(false);
    Mouse({150, 150}, true);
    Mouse({150, 150}, false);
    Frame();
    EXPECT_EQ(clicks, 1);
    Overlays::Reset();
}

// Builds the pump on a real Window instead of hooks, so the window's own size, id and fullscreen
// switch are what is tested.
TEST(EventPumpWindow, MapsThroughTheRealWindow) {
    engine::test::UiTestScene scene; // 1000 x 2000 canvas in a 540 x 960 window
    auto window = Window::Create({});
    ASSERT_NE(window, nullptr);
    EventPump pump(scene.engine, window.get());
    pump.Pump();
    int clicks = 0;
    // Covers canvas 450 to 550 by 950 to 1050, around the canvas centre. The window centre (270,
    // 480) scales to (500, 1000), so a wrong scale on either axis would soon miss it.
    scene.Box("centre", nullptr, {450, 950}, {100, 100})->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });
    auto frame = [&] {
        pump.Pump();
        scene.engine.Step(1.0f / 60);
    };

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window->Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 270;
    e.button.y = 480;
    SDL_PushEvent(&e);
    // SDL copied the first event when it was pushed, so the same struct can be changed and pushed
    // again.
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(clicks, 1);

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 1;
    // Half of 540 x 960 is (270, 480), the same point the mouse clicked.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_PushEvent(&finger);
    finger.type = SDL_FINGERUP;
    SDL_PushEvent(&finger);
    frame();
    EXPECT_EQ(clicks, 2);

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&key);
    frame();
    EXPECT_TRUE(window->IsFullscreen());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // An id that is not this window's must not pause the game; the same event with the right id
    // then does.
    focus.window.windowID = window->Id() + 1;
    SDL_PushEvent(&focus);
    frame();
    EXPECT_FALSE(scene.engine.IsPaused());
    focus.window.windowID = window->Id();
    SDL_PushEvent(&focus);
    frame();
    EXPECT_TRUE(scene.engine.IsPaused());
}

// Play lies left of Shop, so Tab and the arrows have a clear order to move through. Like clicks,
// focus changes take effect in the Step, not in Pump.
TEST_F(EventPumpTest, TabArrowsAndEnterDriveTheFocusInTheNextFrame) {
    int plays = 0;
    int shops = 0;
    auto* play = scene.Box("Play", nullptr, {200, 200}, {200, 200})->AddComponent<Button>();
    play->AddListener([&plays] { ++plays; });
    auto* shop = scene.Box("Shop", nullptr, {600, 200}, {200, 200})->AddComponent<Button>();
    shop->AddListener([&shops] { ++shops; });

    // Left and Right steer a run, so they give no focus on their own.
    Key(SDL_SCANCODE_RIGHT, true);
    Key(SDL_SCANCODE_RIGHT, false);
    Frame();
    EXPECT_EQ(EventSystem::Focused(), nullptr);

    Key(SDL_SCANCODE_TAB, true);
    pump->Pump();
    EXPECT_EQ(EventSystem::Focused(), nullptr);
    engine.Step(1.0f / 60);
    EXPECT_EQ(EventSystem::Focused(), play);
    Key(SDL_SCANCODE_TAB, false);
    // With a focus in place, the same Right key that did nothing before now moves it.
    Key(SDL_SCANCODE_RIGHT, true);
    Frame();
    EXPECT_EQ(EventSystem::Focused(), shop);
    Key(SDL_SCANCODE_RIGHT, false);
    Key(SDL_SCANCODE_TAB, true, KMOD_LSHIFT);
    Frame();
    EXPECT_EQ(EventSystem::Focused(), play);

    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_RETURN, true, KMOD_NONE, 1); // auto-repeat presses nothing more
    Frame();
    Key(SDL_SCANCODE_RETURN, false);
    Key(SDL_SCANCODE_SPACE, true);
    Frame();
    // One press from Enter and one from Space. Space has not been released yet, so a key presses
    // the button as it goes down.
    EXPECT_EQ(plays, 2);

    // The gamepad's pad moves it and its A presses.
    PadButton(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PadButton(0, SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_EQ(shops, 1);

    // Under an overlay the keys are the overlay's.
    auto overlay = std::make_shared<RecordingOverlay>();
    Overlays::Show(overlay);
    Key(SDL_SCANCODE_TAB, true);
    // Released first so that the next Space is a new press, which would otherwise have pressed
    // Shop.
    Key(SDL_SCANCODE_SPACE, false);
    Key(SDL_SCANCODE_SPACE, true);
    Frame();
    EXPECT_EQ(EventSystem::Focused(), shop);
    // Two plays and one shop from before; the keys under the overlay added none.
    EXPECT_EQ(plays + shops, 3);
    Overlays::Reset();
}
