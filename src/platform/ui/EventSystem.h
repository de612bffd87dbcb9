#pragma once
#include <glm/glm.hpp>

namespace engine {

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
    // Forgets every press without telling anyone (a fresh engine in tests).
    static void Reset();
};

} // namespace engine
