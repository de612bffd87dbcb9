#pragma once
#include <string>

struct SDL_Surface;

// What the browser build asks of the page that holds it (web/index.html and its script). Only the
// browser build compiles this; the desktop has no page.
namespace engine::web {

// Hands the thread back to the page until its next animation frame: the page paints the canvas,
// delivers input and runs its timers only while the game waits here. A hidden page has no frames:
// there the wait ends on a slow timer, and at once when the page is hidden.
void NextAnimationFrame() noexcept;

// The most pixels the canvas is painted with, whatever the screen's density.
inline constexpr int MaxCanvasPixels = 1100000;

// The canvas's size on the page in device pixels (its CSS size times devicePixelRatio), so that
// the game paints every pixel a phone's screen has, held to at most MaxCanvasPixels by painting
// at a lower density; at least 1 x 1.
void CanvasPixelSize(int& width, int& height);

// Shows a frame painted in 32-bit ARGB (SDL_PIXELFORMAT_ARGB8888, any pitch) on the canvas,
// which takes the frame's size; the surface is left as it was.
void PutPixels(const SDL_Surface& frame);

// Asks the page to write the data folder to IndexedDB soon; calls close together are written once.
void PersistFiles();

// Opens an https link in a new tab that cannot reach back to the game's page; false when refused.
bool OpenLink(const std::string& url);

} // namespace engine::web
