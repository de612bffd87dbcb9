#pragma once
#include "platform/render/DrawList.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Painter;

// The game's desktop window and what presents draw lists in it: an accelerated SDL renderer on a
// real GPU, otherwise our own rasteriser painting the window's surface. Drawing happens at the
// window's pixel size, so high-DPI screens stay sharp.
class Window {
public:
    struct Options {
        int width = 540;
        int height = 960;
        // Shrinks the size, keeping its shape, until the window with its frame fits the display's
        // usable area (the screen less panels and docks).
        bool fitToDisplay = false;
        bool fullscreen = false;
        bool vsync = true;
        std::string renderer; // "", "software", "accelerated"; "" picks accelerated only on a real GPU
        std::string title = "Velkar";
    };

    // A shown, resizable window; null (after a log line saying why) when it cannot be made.
    static std::unique_ptr<Window> Create(const Options& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Draws the list letter-boxed to the canvas aspect and shows it.
    void Present(const DrawList& list);
    // Between a window and desktop-wide fullscreen; the window comes back at its size from before.
    void ToggleFullscreen();
    bool IsFullscreen() const;
    // Brings the window to the front (restored when minimised), as a phone brings an app it opens.
    void Raise();

    // A point in SDL window coordinates (as mouse events give them) in canvas units; points on
    // the bars map outside 0..canvasSize.
    glm::vec2 WindowToCanvas(glm::vec2 windowPoint, glm::vec2 canvasSize) const;
    // SDL's id of this window, to match events to it.
    uint32_t Id() const;

    // Size of the drawable area in pixels.
    glm::ivec2 PixelSize() const;
    // The refresh rate of the display the window is on, in Hz; 0 when SDL does not know it.
    int RefreshRate() const;
    // The renderer in use, as SDL names it ("opengl", ...), or "software".
    std::string RendererName() const;
    bool IsSoftware() const { return software_; }

private:
    struct Handles;
    Window();

    std::unique_ptr<Handles> handles_;
    std::unique_ptr<Painter> painter_;
    bool software_ = false;
};

} // namespace engine
