#pragma once
#include "platform/render/DrawList.h"

namespace engine::Toast {

// Seconds the toast takes to fade in and to fade out, inside its time on screen.
inline constexpr double FadeInSeconds = 0.15;
inline constexpr double FadeOutSeconds = 0.25;

// Appends the toast showing at real time `now` to the canvas items of `list`: a rounded dark
// box near the bottom with the message in it, words wrapped to fit the canvas. Nothing when no
// toast is showing.
void AppendTo(DrawList& list, double now);

// A press at `canvasPoint` on a canvas `canvasSize` big, at real time `now`: when it lands on a
// toast shown with an action for a tap, the toast goes, its action runs, and true says the press
// is taken. Main thread only.
bool TapAt(glm::vec2 canvasPoint, glm::vec2 canvasSize, double now);

} // namespace engine::Toast
