#pragma once
#include <glm/glm.hpp>

namespace engine {

class Button;
class Engine;
class Graphic;

// Routes pointers to the UI. A press hits the topmost active raycast-target Graphic under the point
// (canvases in drawing order, then hierarchy order; what is drawn later is on top) and goes to the
// nearest EventTrigger and Button on that element or its parents. The release of that pointer goes
// to the same trigger wherever it happens; the button clicks when the release is over it again and
// it is still active and interactable. Pointers are told apart by id (mouse, fingers).
// Points are in the units of the primary canvas (Canvas::PrimarySize).
class EventSystem {
public:
    static Graphic* Raycast(Engine& engine, glm::vec2 canvasPoint);
    static void PointerDown(Engine& engine, glm::vec2 canvasPoint, int pointerId = 0);
    static void PointerUp(Engine& engine, glm::vec2 canvasPoint, int pointerId = 0);
    // Releases every pointer that is down without clicking (the window lost focus, say).
    static void CancelAll();
    static bool IsPointerDown(int pointerId);
    // Whether a pointer pressed on that button is still down (its pressed look).
    static bool IsPressing(const Button* button);

    // The mouse moved to a canvas point with no button held or held: the button under it, if any,
    // is the hovered one (its highlighted look). Touches do not hover.
    static void PointerMove(Engine& engine, glm::vec2 canvasPoint);
    // The mouse left the window: nothing is hovered.
    static void PointerLeave();
    static Button* Hovered();

    // The control the keyboard or gamepad acts on; empty until a navigation key or Enter gives it
    // one, and emptied by a pointer press (the player went back to the pointer).
    static Button* Focused();
    static void SetFocus(Button* button);
    // Keeps the focus on what the player can reach: when something drawn over the focused control
    // covers it or it goes, the focus goes back to the control it was last taken from if that can
    // be reached again (a dialog closed), else to the reachable default control (a dialog opened,
    // the screen changed), keeping the covered one to come back to; with neither it stays put.
    // Navigation, Enter and each drawing of the canvases call it. Returns the reachable focus.
    static Button* FollowScreen(Engine& engine);

    // Keyboard and gamepad navigation among the controls the player can reach now: active,
    // interactable buttons whose centre is not covered by anything drawn over them (a panel on top
    // hides the menu beneath it). Next and Previous go in reading order (rows top to bottom, left to
    // right in a row) and wrap round; the arrows go to the nearest control that way and stay put
    // when there is none. Without a focus, any move gives it to the default control, else to the
    // first one in reading order.
    // Returns the focused control, null when the screen has none.
    enum class Move { Next, Previous, Up, Down, Left, Right };
    static Button* Navigate(Engine& engine, Move move);
    // Clicks the focused control (Enter, Space, the gamepad's A) when it is reachable and
    // interactable; without a focus, the reachable default control takes it and is clicked. False
    // when nothing was clicked.
    static bool SubmitFocused(Engine& engine);
    // Forgets every press, the hover and the focus without telling anyone (a fresh engine in tests).
    static void Reset();
};

} // namespace engine
