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

} // namespace engine::Toast
